/*
 * Turns bytes into "%XX" escapes and back, keeping no state between calls. Encoding tests each
 * byte against the chosen kept set; the three decoders share one loop and differ only in how they
 * treat a bad escape and a NUL byte.
 */
#include "platform/foundation/PercentCodec.h"

#include "platform/foundation/ByteCodec.h"

namespace platform {

namespace {

bool isUnreservedByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool isKeptByte(unsigned char c, PercentCodec::Kept kept) {
    switch (kept) {
        case PercentCodec::Kept::Unreserved: return isUnreservedByte(c);
        case PercentCodec::Kept::UnreservedAndComma: return isUnreservedByte(c) || c == ',';
        case PercentCodec::Kept::UnreservedAndSlash: return isUnreservedByte(c) || c == '/';
        // "%" is kept here too, so "%41" encodes to itself, yet decodes to "A".
        case PercentCodec::Kept::ASCII: return c < 0x80;
    }
    return false;
}

enum class BadEscape { Refuse, Keep };

// The one decoding loop behind every rule: nullopt only when a bad escape is
// refused or a NUL byte is found while `refuseNUL` holds.
std::optional<std::string> decodeEscapes(std::string_view text, BadEscape badEscape, bool refuseNUL) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: in "a%4" i is 1, and 3 < 3 fails.
            const int high = i + 2 < text.size() ? ByteCodec::hexDigitValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? ByteCodec::hexDigitValue(text[i + 2]) : -1;
            if (high >= 0 && low >= 0) {
                c = static_cast<char>(high * 16 + low);
                // Skipping the digits keeps decoding to one pass: "%2541" gives "%41", not "A".
                i += 2;
            } else if (badEscape == BadEscape::Refuse) {
                return std::nullopt;
            }
        }
        if (refuseNUL && c == '\0') return std::nullopt;
        out += c;
    }
    return out;
}

}  // namespace

std::string PercentCodec::encode(std::string_view text, Kept kept) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Unsigned, or where char is signed the byte 0xC3 would be negative, pass as ASCII and
        // index kDigits below zero; it becomes "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (isKeptByte(c, kept)) {
            out += ch;
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 0x0F];
        }
    }
    return out;
}

std::optional<std::string> PercentCodec::decodeStrict(std::string_view text) {
    return decodeEscapes(text, BadEscape::Refuse, false);
}

std::optional<std::string> PercentCodec::decodeRefusingNUL(std::string_view text) {
    return decodeEscapes(text, BadEscape::Refuse, true);
}

std::string PercentCodec::decodeKeepingBadEscapes(std::string_view text) {
    // With Keep and no NUL refusal neither nullopt return is reached, so there is a value to
    // dereference.
    return *decodeEscapes(text, BadEscape::Keep, false);
}

}  // namespace platform
