// What the document page shows of a decrypted file.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/CustomQuickLookController.h"
#include "media/LocalDocumentView.h"

namespace kestrin {
namespace {

TEST(LocalDocumentViewTest, HTMLShowsItsTextWithoutScriptsOrStyles) {
    // Inline tags leave the words on one line, while a paragraph's end gives a blank line between
    // two paragraphs and nothing after the last, hence "one\n\ntwo".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<p>Hello <b>world</b></p>", "Hello world"},
        {"<script>alert('x')</script>Visible", "Visible"},
        {"<SCRIPT type=x>steal()</SCRIPT>a<style>p{}</style>b", "ab"},
        {"Fish &amp; chips &lt;3", "Fish & chips <3"},
        {"<p>one</p><p>two</p>", "one\n\ntwo"},
        {"<script>never closed", ""},
        {"a <unclosed", "a"},
    };
    for (const auto& [html, text] : cases) {
        SCOPED_TRACE(html);
        EXPECT_EQ(LocalDocumentView::textOfHTML(html), text);
    }
}

TEST(LocalDocumentViewTest, OnlyWebLinksOpenInTheBrowser) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://example.org", true},      {"HTTPS://example.org/a?b", true}, {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},     {"ftp://example.org", false},      {"example.org", false},
        {"http:", false},                  {"", false},
    };
    for (const auto& [url, allowed] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(CustomQuickLookController::canOpenInSafari(url), allowed);
    }
}

}  // namespace
}  // namespace kestrin
