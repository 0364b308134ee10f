/*
 * Splits a URL text into its pieces in one pass from left to right. Every character and escape is
 * checked first, so the later steps only search for delimiters. A position then moves past the
 * scheme and the authority, and what remains is cut into path, query and fragment.
 */
#include "common/URLParts.h"

#include <cstring>

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isAllowedCharacter(char c) {
    // Where char is signed, bytes from 0x80 up would be negative; the cast lets the upper bound
    // reject them. The zero byte must also go here, since strchr would match it with the
    // terminator.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) return false;
    return std::strchr("\"<>\\^`{|}", c) == nullptr;
}

bool isSchemeCharacter(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::optional<URLParts> URLParts::parse(const std::string& text) {
    if (text.empty()) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isAllowedCharacter(text[i])) return std::nullopt;
        if (text[i] == '%' &&
            (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))) {
            return std::nullopt;
        }
    }

    URLParts parts;
    size_t pos = 0;
    size_t colon = text.find(':');
    // A colon alone does not make a scheme: in "/a:b" the slash fails the test and the whole text
    // stays path. "localhost:80" does pass, giving scheme "localhost" and path "80".
    if (colon != std::string::npos && colon > 0) {
        bool isScheme = true;
        for (size_t i = 0; i < colon && isScheme; ++i) isScheme = isSchemeCharacter(text[i], i == 0);
        if (isScheme) {
            parts.scheme = text.substr(0, colon);
            pos = colon + 1;
        }
    }

    if (text.compare(pos, 2, "//") == 0) {
        pos += 2;
        const size_t end = text.find_first_of("/?#", pos);
        std::string authority = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end;
        const size_t at = authority.rfind('@');
        if (at != std::string::npos) authority.erase(0, at + 1);
        std::string portText;
        bool hasPort = false;
        // Brackets are handled apart because an IPv6 host contains colons itself; only ":" may
        // follow the closing one.
        if (!authority.empty() && authority[0] == '[') {
            const size_t close = authority.find(']');
            if (close == std::string::npos) return std::nullopt;
            parts.host = authority.substr(1, close - 1);
            const std::string rest = authority.substr(close + 1);
            if (!rest.empty()) {
                if (rest[0] != ':') return std::nullopt;
                hasPort = true;
                portText = rest.substr(1);
            }
        } else {
            const size_t portColon = authority.find(':');
            parts.host = authority.substr(0, portColon);
            if (portColon != std::string::npos) {
                hasPort = true;
                portText = authority.substr(portColon + 1);
            }
        }
        if (hasPort) {
            for (char c : portText) {
                if (c < '0' || c > '9') return std::nullopt;
            }
            if (!portText.empty()) parts.port = portText;
        }
    }

    // The fragment is found first because it bounds the query: in "/p#a?b" the "?" lies beyond the
    // end, so the fragment is "a?b" and there is no query.
    const size_t hash = text.find('#', pos);
    const size_t pathAndQueryEnd = hash == std::string::npos ? text.size() : hash;
    if (hash != std::string::npos) parts.fragment = text.substr(hash + 1);
    const size_t question = text.find('?', pos);
    if (question != std::string::npos && question < pathAndQueryEnd) {
        parts.path = text.substr(pos, question - pos);
        parts.query = text.substr(question + 1, pathAndQueryEnd - question - 1);
    } else {
        parts.path = text.substr(pos, pathAndQueryEnd - pos);
    }
    return parts;
}
