// Targets of HTTP requests sent to the transfer server by anyone on the
// network: the first line of the input (or all of it) is taken as the raw
// target; the request head itself is read by the server library.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/PercentCodec.h"
#include "platform/net/HTTPRequestTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // A seed request: its target is the second word of its first line.
    const auto lineEnd = input.find("\r\n");
    const auto line = input.substr(0, lineEnd);
    const auto first = line.find(' ');
    const auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    const auto target = first == std::string_view::npos ? input : line.substr(first + 1, second - first - 1);
    const auto path = platform::HTTPRequestTarget::decodedPath(target);
    if (path && (path->empty() || path->front() != '/' || path->find('\0') != std::string::npos)) __builtin_trap();
    // The decoding rules over the whole input: they agree wherever the strict one decodes.
    using platform::PercentCodec;
    const auto strict = PercentCodec::decodeStrict(input);
    const auto refusingNUL = PercentCodec::decodeRefusingNUL(input);
    const std::string keepingBad = PercentCodec::decodeKeepingBadEscapes(input);
    if (keepingBad.size() > input.size()) __builtin_trap();
    if (strict && *strict != keepingBad) __builtin_trap();
    if (refusingNUL && (refusingNUL != strict || refusingNUL->find('\0') != std::string::npos)) __builtin_trap();
    return 0;
}
