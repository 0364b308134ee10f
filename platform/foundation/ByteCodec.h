#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/Bytes.h"

namespace platform {

// Bytes written as text and read back: hexadecimal, and Base64 with the
// standard alphabet and "=" padding. Every reader is linear in its input and
// answers nullopt, never a partial result, for text it refuses.
class ByteCodec {
public:
    enum class HexCase { Lower, Upper };
    // The value of one hexadecimal digit of either case; -1 for any other character.
    static int hexDigitValue(char c);
    // Two digits per byte.
    static std::string hexEncode(std::span<const uint8_t> bytes, HexCase letters = HexCase::Lower);
    // Pairs of digits of either case; nullopt for an odd length or any other character.
    static std::optional<Bytes> hexDecode(std::string_view text);

    // One line, padded to a multiple of four; empty bytes give the empty text.
    static std::string base64Encode(std::span<const uint8_t> bytes);
    // The same cut into lines of `width` characters joined by CR LF, with no
    // break after the last line (the legacy key texts use 64; MIME bodies 76
    // and end every line with a break of their own).
    static std::string base64EncodeLines(std::span<const uint8_t> bytes, size_t width);

    // What a Base64 reader accepts besides the alphabet. In every form the
    // bits left after the last whole byte are dropped, and a last group of a
    // single character (which holds no whole byte) is refused.
    enum class Base64Input {
        // Nothing else but the padding: at most two "=" at the end, and only
        // where they complete the last group of four.
        Strict,
        // ASCII only: "=" and white space (space, tab, CR, LF, FF, VT) are
        // skipped wherever they stand; any other character is refused.
        SkipSpaces,
        // Every character outside the alphabet is skipped, padding included.
        SkipForeign,
    };
    static std::optional<Bytes> base64Decode(std::string_view text, Base64Input input = Base64Input::Strict);
};

}  // namespace platform
