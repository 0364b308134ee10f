/*
 * Checks three string helpers behind a help page: decoding received bytes by a charset name,
 * picking the base address out of the markup, and inserting a width rule in front of the body.
 * They are called as static functions on literal input and compared with exact results, so no
 * window or fixture takes part. The first two tests walk a table and trace each row by name, so a
 * failure tells which row broke. The third feeds each result into the next call, as repeated
 * layouts of one page would.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/HelpPageHTML.h"

namespace kestrin {
namespace {

platform::Bytes bytes(const std::string& text) { return platform::Bytes(text.begin(), text.end()); }

TEST(HelpPageHTMLTest, DecodesWithTheHeadersCharsetElseUTF8) {
    const struct {
        const char* name;
        // Some literals in the table are split after a hex escape because a hex digit follows:
        // "a\xFFb" would read \xFFb as one escape.
        std::string body;
        std::string charset;
        // nullopt means the charset was refused. An empty body is not a refusal: it decodes to an
        // empty string.
        std::optional<std::string> text;
    } cases[] = {
        {"no charset: UTF-8", "caf\xC3\xA9", "", std::string("caf\xC3\xA9")},
        {"UTF-8 in capitals", "caf\xC3\xA9", "UTF-8", std::string("caf\xC3\xA9")},
        {"Latin-1", "caf\xE9", "iso-8859-1", std::string("caf\xC3\xA9")},
        {"Windows euro sign", "\x80 5", "windows-1252", std::string("\xE2\x82\xAC 5")},
        {"malformed UTF-8 becomes U+FFFD", "a\xFF" "b", "", std::string("a\xEF\xBF\xBD" "b")},
        {"a cut sequence at the end", "a\xE2\x82", "utf-8", std::string("a\xEF\xBF\xBD\xEF\xBF\xBD")},
        {"empty body", "", "iso-8859-1", std::string()},
        {"unknown charset", "abc", "x-no-such-charset", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Malformed input still decodes. The cut sequence E2 82 gives two U+FFFD, one for each
        // leftover byte, not one for the whole sequence.
        EXPECT_EQ(HelpPageHTML::decode(bytes(c.body), c.charset), c.text);
    }
}

TEST(HelpPageHTMLTest, BaseAddressIsThePagesOwnWebAddressElseThePageAddress) {
    const std::string page = "https://help.kestrin.example/guide?d=iPhone";
    const struct {
        const char* name;
        std::string html;
        std::string base;
    } cases[] = {
        {"up to the query", "<head><base href=\"https://help.kestrin.example/v2/?x=1\"></head>",
         "https://help.kestrin.example/v2/"},
        {"up to the closing quote", "<base href=\"https://help.kestrin.example/v3/\"><body>",
         "https://help.kestrin.example/v3/"},
        {"the first marker counts", "<base href=\"http://127.0.0.1:8/a/\"><base href=\"https://b.example/\">",
         "http://127.0.0.1:8/a/"},
        {"no marker", "<html><body>Hi</body></html>", page},
        {"no quote after the marker", "<base href=https://x.example/>", page},
        {"never closed", "<base href=\"https://x.example/", page},
        {"a script address", "<base href=\"javascript:alert(1)?\">", page},
        {"a file address", "<base href=\"file:///etc/\">", page},
        {"empty", "<base href=\"\">", page},
        {"blanks inside", "<base href=\"https://x.example/a b/\">", page},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An address from the markup ends at the first question mark or quote, so ".../v2/?x=1"
        // gives ".../v2/", while the fallback comes back whole with its "?d=iPhone". The script
        // row does have a question mark to end at, so it is the scheme that sends it back to the
        // page.
        EXPECT_EQ(HelpPageHTML::baseURLFromHTMLString(c.html, page), c.base);
    }
}

TEST(HelpPageHTMLTest, EachLayoutAddsOneWidthRuleNearestToTheBody) {
    const std::string html = "<html><head></head><body><div>Guide</div></body></html>";
    std::string laidOut = HelpPageHTML::insertingWidthStyle(html, 768);
    EXPECT_EQ(laidOut, "<html><head></head><style>div {max-width: 768.000000px;}</style><body><div>Guide</div></body></html>");
    // Rules pile up and none is replaced. Each new one goes directly before the body tag and so
    // after the older ones; with equal selectors CSS lets the last rule win, here 768.5.
    laidOut = HelpPageHTML::insertingWidthStyle(laidOut, 1024);
    laidOut = HelpPageHTML::insertingWidthStyle(laidOut, 768.5);
    EXPECT_EQ(laidOut,
              "<html><head></head><style>div {max-width: 768.000000px;}</style>"
              "<style>div {max-width: 1024.000000px;}</style><style>div {max-width: 768.500000px;}</style>"
              "<body><div>Guide</div></body></html>");
    // Without a body there is nowhere to put the rule.
    EXPECT_EQ(HelpPageHTML::insertingWidthStyle("<p>No body</p>", 768), "<p>No body</p>");
}

}  // namespace
}  // namespace kestrin
