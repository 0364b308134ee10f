/*
 * Turns bytes into hexadecimal or Base64 text and back. Base64 is read in two steps: the text
 * first becomes a list of 6-bit values, by strictValues or by the skipping loop in base64Decode,
 * and bytesOfValues then packs that list into bytes. The input forms therefore differ only in
 * which characters they let through; the packing and the refusal of a lone last value are common
 * to them.
 */
#include "platform/foundation/ByteCodec.h"

#include <vector>

namespace platform {

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for a character outside the alphabet, since 0 is the value of 'A'.
int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSkippedSpace(unsigned char c) {
    return c == '=' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The 6-bit values of a text as bytes; a last group of one value is refused.
std::optional<Bytes> bytesOfValues(const std::vector<uint8_t>& values) {
    // One value left over carries 6 bits, too few for a byte; two or three left over give one or
    // two bytes.
    if (values.size() % 4 == 1) return std::nullopt;
    Bytes out;
    out.reserve(values.size() / 4 * 3 + 2);
    uint32_t buffer = 0;
    int bits = 0;
    for (uint8_t value : values) {
        // Bits already written out are not cleared: they move up and fall off the unsigned 32
        // bits, while at most 12 pending bits matter. Example: "TWE" is 19, 22, 4, which gives
        // 0x4D after the second value, 0x61 after the third, and leaves 2 bits that are dropped.
        buffer = (buffer << 6) | value;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

// The values of the text before its padding, which must complete a group of four.
std::optional<std::vector<uint8_t>> strictValues(std::string_view text) {
    size_t length = text.size();
    size_t padding = 0;
    // Stops after two, so a third "=" stays in the text and is refused below as a foreign
    // character.
    while (length > 0 && text[length - 1] == '=' && padding < 2) {
        --length;
        ++padding;
    }
    // Padding may be left out altogether: "TWE" and "TWE=" both pass, but "TWFh=" does not, its
    // length being 5.
    if (padding > 0 && text.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> values;
    values.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const int value = base64Value(static_cast<unsigned char>(text[i]));
        if (value < 0) return std::nullopt;
        values.push_back(static_cast<uint8_t>(value));
    }
    return values;
}

}  // namespace

int ByteCodec::hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string ByteCodec::hexEncode(std::span<const uint8_t> bytes, HexCase letters) {
    const char* digits = letters == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::optional<Bytes> ByteCodec::hexDecode(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigitValue(text[i]);
        const int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return out;
}

std::string ByteCodec::base64Encode(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += kBase64Alphabet[(n >> 6) & 63];
        out += kBase64Alphabet[n & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits. Example: the single byte 0x4D gives 19 and 16, written
        // "TQ==".
        uint32_t n = uint32_t{bytes[i]} << 16;
        if (rest == 2) n |= uint32_t{bytes[i + 1]} << 8;
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += rest == 2 ? kBase64Alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string ByteCodec::base64EncodeLines(std::span<const uint8_t> bytes, size_t width) {
    const std::string plain = base64Encode(bytes);
    // A width of zero would divide by zero below and keep the loop from advancing.
    if (width == 0) return plain;
    std::string lines;
    lines.reserve(plain.size() + plain.size() / width * 2);
    for (size_t i = 0; i < plain.size(); i += width) {
        if (i) lines += "\r\n";
        lines.append(plain, i, width);
    }
    return lines;
}

std::optional<Bytes> ByteCodec::base64Decode(std::string_view text, Base64Input input) {
    if (input == Base64Input::Strict) {
        const auto values = strictValues(text);
        if (!values) return std::nullopt;
        return bytesOfValues(*values);
    }
    std::vector<uint8_t> values;
    values.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const int value = base64Value(u);
        // Padding inside the text does not end a group here: "TQ==TQ==" is read as the four values
        // of "TQTQ" and gives three bytes, not two.
        if (value >= 0) {
            values.push_back(static_cast<uint8_t>(value));
        } else if (input == Base64Input::SkipSpaces && (u > 127 || !isSkippedSpace(u))) {
            return std::nullopt;
        }
    }
    return bytesOfValues(values);
}

}  // namespace platform
