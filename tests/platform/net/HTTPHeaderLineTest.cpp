/*
 * Checks how raw header lines become a map of names and values, and how a charset is read from the
 * content type. Lines are fed one at a time into a map the caller owns, so state carries from line
 * to line.
 */
#include "platform/net/HTTPHeaderLine.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/net/NSHTTPURLResponse.h"

namespace {

using platform::HTTPHeaderLine;

// A new status line empties the map, which is why the redirect's Location is missing at the end.
TEST(HTTPHeaderLineTest, KeepsTheLastAnswersHeadersInLowerCase) {
    std::map<std::string, std::string> headers;
    for (const char* line : {"HTTP/1.1 302 Found\r\n", "Location: /next\r\n", "\r\n", "HTTP/1.1 200 OK\r\n",
                             "Content-Type:  text/plain ; charset=UTF-8 \r\n", "X-Empty:\r\n", "no colon here\r\n",
                             ": nameless\r\n", "x-twice: 1\r\n", "X-Twice: 2\r\n"}) {
        HTTPHeaderLine::add(line, headers);
    }
    // Space around a value goes but space inside it stays, an empty value is kept, a repeated name
    // takes the last value, and lines without a colon or a name are skipped.
    const std::map<std::string, std::string> expected = {
        {"content-type", "text/plain ; charset=UTF-8"}, {"x-empty", ""}, {"x-twice", "2"}};
    EXPECT_EQ(headers, expected);
}

TEST(HTTPHeaderLineTest, BoundsTheNumberAndSizeOfHeaders) {
    std::map<std::string, std::string> headers;
    // The last 50 names find the map full and are dropped.
    for (size_t i = 0; i < HTTPHeaderLine::kMaxHeaders + 50; ++i) {
        HTTPHeaderLine::add("h" + std::to_string(i) + ": v", headers);
    }
    // Its name and separator alone take it past the line bound.
    HTTPHeaderLine::add("long: " + std::string(HTTPHeaderLine::kMaxLineBytes, 'x'), headers);
    EXPECT_EQ(headers.size(), HTTPHeaderLine::kMaxHeaders);
    EXPECT_EQ(headers.count("long"), 0u);
    // A header already kept is still updated.
    HTTPHeaderLine::add("h0: w", headers);
    EXPECT_EQ(headers["h0"], "w");
}

TEST(HTTPHeaderLineTest, CharsetOfTheContentType) {
    struct Case {
        const char* contentType;
        const char* charset;
    };
    const Case cases[] = {
        {"text/html; charset=UTF-8", "utf-8"},
        {"text/html;charset=\"ISO-8859-1\"", "iso-8859-1"},
        {"text/html; charset=windows-1252; q=1", "windows-1252"},
        {"text/html", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType);
        platform::NSHTTPURLResponse response;
        // The empty case sets no header at all.
        if (*c.contentType) response.headers["content-type"] = c.contentType;
        EXPECT_EQ(response.textEncodingName(), c.charset);
    }
}

}  // namespace
