/*
 * Checks the form of an address byte by byte: the scheme up to the first colon, then the rest,
 * without splitting it into host, path or query.
 */
#include "ZMExtensions/URLEncoding.h"

#include <cctype>
#include <cstring>

namespace zm {

namespace {

bool isAsciiAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isHex(unsigned char c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(unsigned char c) { return isAsciiAlpha(c) || isAsciiDigit(c) || std::strchr("-._~", c) != nullptr; }
// The reserved characters of RFC 3986 (gen-delims and sub-delims).
bool isReserved(unsigned char c) { return c != 0 && std::strchr(":/?#[]@!$&'()*+,;=", c) != nullptr; }

}  // namespace

bool isValidURL(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    if (!isAsciiAlpha(static_cast<unsigned char>(text[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    // An empty rest passes, since the loop then has nothing to refuse: "a:" is accepted.
    for (size_t i = colon + 1; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            // Both digits must lie inside the text: in "a:%4" the percent sign is at 2 and the
            // size is 4, so 2 + 2 >= 4 refuses it.
            if (i + 2 >= text.size() || !isHex(static_cast<unsigned char>(text[i + 1])) ||
                !isHex(static_cast<unsigned char>(text[i + 2]))) {
                return false;
            }
            // Lands on the second digit; the loop's own step then moves past it.
            i += 2;
            continue;
        }
        if (!isUnreserved(c) && !isReserved(c)) return false;
    }
    return true;
}

}  // namespace zm
