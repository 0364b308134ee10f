#include "platform/net/HTTPRequestTarget.h"

#include "platform/foundation/ByteCodec.h"

namespace platform {

bool HTTPRequestTarget::percentDecode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) return false;
            const int high = ByteCodec::hexDigitValue(text[i + 1]);
            const int low = ByteCodec::hexDigitValue(text[i + 2]);
            if (high < 0 || low < 0) return false;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '\0') return false;
        out.push_back(c);
    }
    return true;
}

std::optional<std::string> HTTPRequestTarget::decodedPath(std::string_view target) {
    if (target.empty() || target.front() != '/') return std::nullopt;
    for (char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return std::nullopt;
    }
    std::string path;
    if (!percentDecode(target.substr(0, target.find_first_of("?#")), path)) return std::nullopt;
    return path;
}

}  // namespace platform
