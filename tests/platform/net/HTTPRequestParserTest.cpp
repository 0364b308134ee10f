/*
 * Checks the parser that turns the bytes of an HTTP request into a method, target, path and
 * headers, or into the status to refuse it with. Bytes go in through feed, which reports how many
 * it used and whether the head is incomplete, complete or failed. The head is read after
 * completion, the error status after failure. Each request gets a new parser, since the state
 * stays with the object.
 */
#include "platform/net/HTTPRequestParser.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using platform::HTTPRequestParser;

TEST(HTTPRequestParserTest, ReadsAHeadArrivingOneByteAtATime) {
    const std::string request =
        "GET /BACKUP/a%20b.vqbx?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\nX-Empty:\r\n\r\nabc";
    HTTPRequestParser parser;
    std::size_t at = 0;
    // Moves on by what the parser says it used, and stops at Complete, so `at` ends just past the
    // blank line with "abc" still unread.
    while (parser.state() == HTTPRequestParser::State::Incomplete && at < request.size()) {
        std::size_t consumed = 0;
        parser.feed(std::string_view(request).substr(at, 1), consumed);
        at += consumed;
    }
    ASSERT_EQ(parser.state(), HTTPRequestParser::State::Complete);
    EXPECT_EQ(request.substr(at), "abc");  // the body is left to the caller
    const auto& head = parser.head();
    EXPECT_EQ(head.method, "GET");
    // The target stays as sent, while the path loses its query and has %20 decoded to a space.
    EXPECT_EQ(head.target, "/BACKUP/a%20b.vqbx?x=1");
    EXPECT_EQ(head.path, "/BACKUP/a b.vqbx");
    EXPECT_EQ(head.contentLength, 3u);
    EXPECT_EQ(head.headerValue("host"), "127.0.0.1");
    // A header with no value gives an empty string, an absent one gives no value at all.
    EXPECT_EQ(head.headerValue("x-empty"), "");
    EXPECT_FALSE(head.headerValue("Cookie"));
    EXPECT_TRUE(head.keepAlive());
}

TEST(HTTPRequestParserTest, KeepAliveFollowsTheVersionAndConnectionHeader) {
    struct Case {
        const char* request;
        bool keepAlive;
    };
    // HTTP/1.1 keeps the connection unless told to close; HTTP/1.0 closes it unless told to keep
    // it.
    for (const Case& c : {Case{"GET / HTTP/1.1\r\n\r\n", true}, Case{"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", false},
                          Case{"GET / HTTP/1.0\r\n\r\n", false},
                          Case{"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true}}) {
        HTTPRequestParser parser;
        std::size_t consumed = 0;
        ASSERT_EQ(parser.feed(c.request, consumed), HTTPRequestParser::State::Complete) << c.request;
        EXPECT_EQ(parser.head().keepAlive(), c.keepAlive) << c.request;
    }
}

TEST(HTTPRequestParserTest, RefusesBadHeadsWithTheirStatus) {
    struct Case {
        std::string request;
        int status;
    };
    // An unsupported HTTP version gets 505, but another protocol's name is just a bad request. The
    // 9000-byte run gives 414 in the target and 431 in a header, so the status tells which part
    // was too long.
    const std::vector<Case> cases = {
        {"GET\r\n\r\n", 400},
        {"GET / HTTP/1.1 extra\r\n\r\n", 400},
        {"G(T / HTTP/1.1\r\n\r\n", 400},
        {"GET http://example.test/ HTTP/1.1\r\n\r\n", 400},
        {"GET /a\x01 HTTP/1.1\r\n\r\n", 400},
        {"GET /%zz HTTP/1.1\r\n\r\n", 400},
        {"GET /%2 HTTP/1.1\r\n\r\n", 400},
        {"GET /a%00b HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/2.0\r\n\r\n", 505},
        {"GET / FTP/1.0\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nno colon\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nBad Name: x\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nA: 1\r\n folded\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nX: a\x7f\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
        {"GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"GET / HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n", 431},
    };
    for (const auto& c : cases) {
        HTTPRequestParser parser;
        std::size_t consumed = 0;
        // Messages are cut to 60 characters because some requests run to thousands.
        EXPECT_EQ(parser.feed(c.request, consumed), HTTPRequestParser::State::Failed) << c.request.substr(0, 60);
        EXPECT_EQ(parser.errorStatus(), c.status) << c.request.substr(0, 60);
    }
}

TEST(HTTPRequestParserTest, BoundsTheNumberOfFieldsAndTheWholeHead) {
    // Tight limits, set so that each half below breaks just one of them.
    HTTPRequestParser::Limits limits;
    limits.maxHeaderCount = 4;
    limits.maxHeadSize = 200;
    std::string many = "GET / HTTP/1.1\r\n";
    // Five fields against a limit of four. The whole head is 16 + 5 * 7 + 2 = 53 bytes, well under
    // 200, so it is the count that fails.
    for (int i = 0; i < 5; ++i) many += "H" + std::to_string(i) + ": v\r\n";
    HTTPRequestParser countParser(limits);
    std::size_t consumed = 0;
    EXPECT_EQ(countParser.feed(many + "\r\n", consumed), HTTPRequestParser::State::Failed);
    EXPECT_EQ(countParser.errorStatus(), 431);

    // Lines each within bounds whose sum is not.
    HTTPRequestParser sizeParser(limits);
    std::string endless = "GET / HTTP/1.1\r\n";
    // Three lines of 65 bytes after a first line of 16 make 211, over 200, with fewer than four
    // fields. No blank line follows, so the refusal cannot wait for the end of the head.
    for (int i = 0; i < 3; ++i) endless += "A: " + std::string(60, 'b') + "\r\n";
    EXPECT_EQ(sizeParser.feed(endless, consumed), HTTPRequestParser::State::Failed);
    EXPECT_EQ(sizeParser.errorStatus(), 431);
}

TEST(HTTPRequestParserTest, PercentDecoding) {
    std::string out;
    // Hex digits count in either case. The result is not tidied as a path: the decoded slash and
    // dots stay as they are.
    EXPECT_TRUE(HTTPRequestParser::percentDecode("/a%2Fb%2e%2E", out));
    EXPECT_EQ(out, "/a/b..");
    // A cut-off escape fails, and so does one that decodes to a NUL byte.
    EXPECT_FALSE(HTTPRequestParser::percentDecode("%", out));
    EXPECT_FALSE(HTTPRequestParser::percentDecode("%4", out));
    EXPECT_FALSE(HTTPRequestParser::percentDecode("%00", out));
}

}  // namespace
