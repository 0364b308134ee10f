#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Bytes of a text written as "%XX" escapes inside addresses, and read back.
// Encoders write upper-case digits; decoders take digits of either case and
// leave "+" as it stands (it is not a space in an address). Every function is
// linear in its input.
class PercentCodec {
public:
    // The bytes an encoder writes as they are; every other byte becomes "%XX".
    enum class Kept {
        // ASCII letters, digits and "-._~": the text stays one path segment
        // or one query value.
        Unreserved,
        // The same and ",".
        UnreservedAndComma,
        // The same and "/": a whole path.
        UnreservedAndSlash,
        // Every byte below 0x80: only the bytes of non-ASCII characters are escaped.
        ASCII,
    };
    static std::string encode(std::string_view text, Kept kept = Kept::Unreserved);

    // Escapes replaced by their bytes; nullopt when a "%" is not followed by
    // two hexadecimal digits ("%zz", a "%" near the end).
    static std::optional<std::string> decodeStrict(std::string_view text);
    // The same, and nullopt when the result would hold a NUL byte, escaped or
    // written as it is, so that it can never cut a path or a C string short.
    static std::optional<std::string> decodeRefusingNUL(std::string_view text);
    // Never fails: a "%" not followed by two hexadecimal digits is kept as
    // written, with what follows it. "%00" gives a NUL byte.
    static std::string decodeKeepingBadEscapes(std::string_view text);
};

}  // namespace platform
