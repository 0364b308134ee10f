/*
 * Feeds multipart/form-data bodies to the parser in pieces of chosen sizes and checks the parts
 * handed on and the state it ends in. The parse helper joins the parser's three callbacks to a
 * Collected record: a part's start opens an entry, its bytes are appended to that entry, and its
 * end is counted. Reading the boundary out of a Content-Type value is tested apart from this, as a
 * static function.
 */
#include "backup/http/MultipartParser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using kestrin::MultipartParser;

// What the parser handed on, part by part.
struct Collected {
    // Entry n here and entry n of contents belong to the same part, since both are pushed when the
    // part starts.
    std::vector<std::string> dispositions;
    std::vector<std::string> contents;
    int ended = 0;
};

// The piece size must be above zero or the loop would not advance. The last piece may be shorter,
// as substr stops at the end of the body. An empty body feeds nothing, so the state returned is
// the one the parser starts in.
MultipartParser::State parse(const std::string& boundary, const std::string& body, std::size_t pieceSize,
                             Collected& out) {
    // The start callback pushes an empty string first, because the data callback appends to
    // contents.back(), which needs an entry to exist. A part without a content-disposition header
    // is recorded as "-".
    MultipartParser parser(boundary, {[&](const MultipartParser::Part& part) {
                                          out.dispositions.push_back(part.headerValue("content-disposition").value_or("-"));
                                          out.contents.emplace_back();
                                      },
                                      [&](std::string_view bytes) { out.contents.back().append(bytes); },
                                      [&] { ++out.ended; }});
    for (std::size_t at = 0; at < body.size(); at += pieceSize) parser.feed(std::string_view(body).substr(at, pieceSize));
    return parser.state();
}

TEST(MultipartParserTest, BoundaryFromContentType) {
    struct Case {
        const char* contentType;
        std::optional<std::string> boundary;
    };
    // A missing, empty or malformed boundary gives nullopt, and so does any type other than
    // exactly multipart/form-data, whose case does not matter. An unquoted value ends at a
    // semicolon, so "a;b" gives "a", while a line break inside the value refuses the whole header.
    const std::vector<Case> cases = {
        {"multipart/form-data; boundary=abc123", "abc123"},
        {"Multipart/Form-Data;boundary=\"a b'c\"", "a b'c"},
        {"multipart/form-data; charset=utf-8; boundary=----WebKit", "----WebKit"},
        {"multipart/form-data", std::nullopt},
        {"multipart/form-data; boundary=", std::nullopt},
        {"multipart/form-data; boundary=\"\"", std::nullopt},
        {"multipart/mixed; boundary=x", std::nullopt},
        {"multipart/form-datax; boundary=x", std::nullopt},
        {"text/plain; boundary=x", std::nullopt},
        {"multipart/form-data; boundary=a\r\nb", std::nullopt},
        {"multipart/form-data; boundary=a;b", "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MultipartParser::boundaryFromContentType(c.contentType), c.boundary) << c.contentType;
    }
    // 71 characters is one more than the multipart format allows for a boundary.
    EXPECT_EQ(MultipartParser::boundaryFromContentType("multipart/form-data; boundary=" + std::string(71, 'x')),
              std::nullopt);
}

TEST(MultipartParserTest, ThePartsBytesWithoutTheClosingLineWhateverTheSplits) {
    // The file holds text that almost looks like the delimiter (a real
    // delimiter inside would end the part: browsers pick one that is not there).
    const std::string file = std::string("PK\x03\x04--XYZ\r\n--XY\r\n\r-", 19) + std::string(300, '\0') + "\r\n";
    // The text before the first delimiter and after the closing one must not reach any part, and
    // spaces after a boundary are accepted. The file ends with a line break of its own, which must
    // be kept: only the one directly before the delimiter belongs to the delimiter.
    const std::string body = "preamble\r\n--XYZ\r\n"
                             "Content-Disposition: form-data; name=\"note\"\r\n\r\n"
                             "hello\r\n--XYZ  \r\n"
                             "Content-Disposition: form-data; name=\"file\"; filename=\"b.vqbx\"\r\n"
                             "Content-Type: application/octet-stream\r\n\r\n" +
                             file + "\r\n--XYZ--\r\nepilogue";
    // Pieces of one byte cut each delimiter and header at every position, while the last size
    // hands the whole body over at once. The result must be the same for all of them.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{64}, body.size()}) {
        Collected out;
        EXPECT_EQ(parse("XYZ", body, piece, out), MultipartParser::State::Done) << piece;
        ASSERT_EQ(out.contents.size(), 2u) << piece;
        EXPECT_EQ(out.contents[0], "hello");
        EXPECT_EQ(out.contents[1], file) << piece;
        EXPECT_EQ(out.dispositions[1], "form-data; name=\"file\"; filename=\"b.vqbx\"");
        EXPECT_EQ(out.ended, 2);
    }
}

TEST(MultipartParserTest, MalformedBodiesFail) {
    struct Case {
        const char* name;
        std::string body;
        MultipartParser::State state;
    };
    // Broken input ends in Failed, but input that merely stops early leaves the parser in the
    // state it had reached, such as PartData or AfterBoundary. A caller therefore has to look for
    // Done and cannot take the absence of Failed as success.
    const std::vector<Case> cases = {
        {"no boundary at all", std::string(5000, 'a'), MultipartParser::State::Failed},
        {"garbage after a boundary", "--B\r\nX: y\r\n\r\nd\r\n--Bjunk\r\n", MultipartParser::State::Failed},
        {"header without colon", "--B\r\nno colon here\r\n\r\ndata\r\n--B--", MultipartParser::State::Failed},
        {"header block too large", "--B\r\nX: " + std::string(9000, 'a'), MultipartParser::State::Failed},
        {"too many header lines", "--B\r\n" + [] {
             std::string lines;
             for (int i = 0; i < 20; ++i) lines += "H: v\r\n";
             return lines;
         }() + "\r\n", MultipartParser::State::Failed},
        {"control character in a header", "--B\r\nX: a\x01\r\n\r\nd\r\n--B--", MultipartParser::State::Failed},
        {"cut before the closing boundary", "--B\r\nX: y\r\n\r\ndata", MultipartParser::State::PartData},
        {"no closing dashes", "--B\r\nX: y\r\n\r\ndata\r\n--B", MultipartParser::State::AfterBoundary},
        {"empty", "", MultipartParser::State::Preamble},
    };
    for (const auto& c : cases) {
        Collected out;
        EXPECT_EQ(parse("B", c.body, 5, out), c.state) << c.name;
    }
}

TEST(MultipartParserTest, AFailedParserStaysFailed) {
    MultipartParser parser("B", {});
    // The header line has no colon, which fails the parser. The next piece holds a well-formed
    // closing delimiter, and even that must not bring it back or make it complete.
    EXPECT_EQ(parser.feed("--B\r\nbad\r\n\r\n"), MultipartParser::State::Failed);
    EXPECT_EQ(parser.feed("\r\n--B--\r\n"), MultipartParser::State::Failed);
    EXPECT_FALSE(parser.isComplete());
}

}  // namespace
