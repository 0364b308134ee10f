// Heads of HTTP requests sent to the transfer server by anyone on the network,
// cut into pieces at the positions the first input byte chooses.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/net/HTTPRequestParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    platform::HTTPRequestParser::Limits limits;
    limits.maxLineLength = 256;
    limits.maxHeadSize = 1024;
    limits.maxHeaderCount = 8;
    platform::HTTPRequestParser parser(limits);
    while (!input.empty() && parser.state() == platform::HTTPRequestParser::State::Incomplete) {
        std::size_t consumed = 0;
        parser.feed(input.substr(0, piece), consumed);
        if (consumed == 0) break;
        input.remove_prefix(consumed);
    }
    if (parser.state() == platform::HTTPRequestParser::State::Complete) {
        (void)parser.head().keepAlive();
        (void)parser.head().headerValue("Content-Type");
    }
    return 0;
}
