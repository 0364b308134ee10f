// Bodies posted to the upload site: the boundary of the Content-Type, the
// multipart parts in pieces, and the file name of each part.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "backup/http/MultipartParser.h"
#include "backup/http/UploadFileName.h"

// Takes a piece size, a Content-Type line and a body from the input, then feeds the body to one
// parser piece by piece. The parser calls back with each part's headers, whose file name is
// checked, and with content bytes, which are counted. More content out than body in is a trap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // Gives 1 to 97, never 0, which would keep the feeding loop from advancing; a first byte of
    // 100 gives 1 + 3 = 4.
    const std::size_t piece = 1 + data[0] % 97;
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    // The first line is the Content-Type, the rest the body.
    const auto newline = input.find('\n');
    const std::string_view contentType = input.substr(0, newline);
    // Without a newline the body must be set empty by hand: npos + 1 wraps to 0 and would take the
    // whole input.
    const std::string_view body = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    const auto boundary = kestrin::MultipartParser::boundaryFromContentType(contentType);
    std::size_t stored = 0;
    kestrin::MultipartParser parser(boundary.value_or("B"),
                                    {[](const kestrin::MultipartParser::Part& part) {
                                         if (const auto header = part.headerValue("Content-Disposition")) {
                                             if (const auto name = kestrin::UploadFileName::fromContentDisposition(*header)) {
                                                 (void)kestrin::UploadFileName::isAcceptable(*name);
                                             }
                                         }
                                     },
                                     [&](std::string_view bytes) { stored += bytes.size(); }, [] {}});
    for (std::size_t at = 0; at < body.size(); at += piece) parser.feed(body.substr(at, piece));
    if (stored > body.size()) __builtin_trap();
    (void)kestrin::UploadFileName::isAcceptable(std::string(contentType));
    return 0;
}
