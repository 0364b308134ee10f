/*
 * Checks a raw request target and returns its decoded path.
 */
#include "platform/net/HTTPRequestTarget.h"

#include "platform/foundation/PercentCodec.h"

namespace platform {

std::optional<std::string> HTTPRequestTarget::decodedPath(std::string_view target) {
    if (target.empty() || target.front() != '/') return std::nullopt;
    for (char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return std::nullopt;
    }
    // Cut before decoding, so an encoded "%3F" is not taken for the start of a query.
    return PercentCodec::decodeRefusingNUL(target.substr(0, target.find_first_of("?#")));
}

}  // namespace platform
