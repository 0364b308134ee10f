/*
 * Pins down Base64 and hex conversion in both directions. Fixed vectors give the exact text,
 * tables state what each input form accepts or refuses, and random data of many lengths goes
 * through encoder and decoder and must come back unchanged. A refused text shows as an empty
 * optional, which the tests keep apart from an empty result.
 */
#include "platform/foundation/ByteCodec.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

using platform::ByteCodec;
using platform::Bytes;
using platform::toBytes;
using Input = platform::ByteCodec::Base64Input;

namespace {

// Well-formed Base64 without breaks has to read the same in each form, so the tests loop over this
// list.
constexpr Input kInputs[] = {Input::Strict, Input::SkipSpaces, Input::SkipForeign};

TEST(ByteCodecTest, EncodesTheStandardVectors) {
    // The published vectors, and bytes that use the last letters of the alphabet.
    const struct {
        // C strings cannot carry a zero byte, so 0x00 is covered by the Bytes literals after the
        // loop.
        const char* bytes;
        const char* base64;
        const char* hex;
    } cases[] = {
        {"", "", ""},
        {"f", "Zg==", "66"},
        {"fo", "Zm8=", "666f"},
        {"foo", "Zm9v", "666f6f"},
        {"foob", "Zm9vYg==", "666f6f62"},
        {"fooba", "Zm9vYmE=", "666f6f6261"},
        {"foobar", "Zm9vYmFy", "666f6f626172"},
        {"\xFB\xFF\xBF", "+/+/", "fbffbf"},
    };
    for (const auto& c : cases) {
        // In the last row FB FF BF splits into the six-bit values 62, 63, 62, 63, which gives
        // "+/+/".
        EXPECT_EQ(ByteCodec::base64Encode(toBytes(c.bytes)), c.base64) << c.bytes;
        EXPECT_EQ(ByteCodec::hexEncode(toBytes(c.bytes)), c.hex) << c.bytes;
        for (Input input : kInputs) EXPECT_EQ(ByteCodec::base64Decode(c.base64, input), toBytes(c.bytes)) << c.base64;
        EXPECT_EQ(ByteCodec::hexDecode(c.hex), toBytes(c.bytes)) << c.hex;
    }
    EXPECT_EQ(ByteCodec::hexEncode(Bytes{0x00, 0xAB, 0xCD, 0xEF}, ByteCodec::HexCase::Upper), "00ABCDEF");
    EXPECT_EQ(ByteCodec::hexDecode("00AbcDeF"), (Bytes{0x00, 0xAB, 0xCD, 0xEF}));
}

TEST(ByteCodecTest, CutsBase64IntoLines) {
    const struct {
        size_t bytes;
        size_t width;
        // Every three bytes, or a started group of three, become four characters: 112 bytes make
        // 38 groups and 152 characters, cut at width 64 into 64, 64 and 24.
        std::vector<size_t> lineLengths;
    } cases[] = {
        {0, 64, {}},
        {1, 64, {4}},
        {48, 64, {64}},         // exactly one full line: no break after it
        {49, 64, {64, 4}},
        {112, 64, {64, 64, 24}},  // a legacy key text
        {57, 76, {76}},
        {58, 76, {76, 4}},
    };
    for (const auto& c : cases) {
        Bytes data(c.bytes);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
        const std::string lines = ByteCodec::base64EncodeLines(data, c.width);
        std::vector<size_t> lengths;
        std::string joined;
        // Splits at each CRLF, noting the line lengths and gluing the pieces together, so that the
        // text without its breaks can be compared with the plain encoding.
        for (size_t start = 0; start < lines.size();) {
            size_t end = lines.find("\r\n", start);
            if (end == std::string::npos) end = lines.size();
            lengths.push_back(end - start);
            joined.append(lines, start, end - start);
            start = end == lines.size() ? end : end + 2;
        }
        EXPECT_EQ(lengths, c.lineLengths) << c.bytes << " bytes in lines of " << c.width;
        EXPECT_EQ(joined, ByteCodec::base64Encode(data));
        // Line breaks are not Base64: only the lenient forms read them.
        const bool broken = lines.find("\r\n") != std::string::npos;
        EXPECT_EQ(ByteCodec::base64Decode(lines, Input::Strict), broken ? std::nullopt : std::optional(data));
        EXPECT_EQ(ByteCodec::base64Decode(lines, Input::SkipSpaces), data);
        EXPECT_EQ(ByteCodec::base64Decode(lines, Input::SkipForeign), data);
    }
}

TEST(ByteCodecTest, ReadsBase64AsEachFormAllows) {
    // An empty optional means the text was refused. That differs from an empty Bytes: a lone "="
    // is refused by Strict but reads as zero bytes in the other two forms.
    const std::optional<Bytes> refused;
    const struct {
        // A std::string rather than a C string, so that the row with a zero character keeps all
        // nine characters.
        std::string text;
        // In "Zh==" the letters stand for 25 and 33, or 011001 100001: the first eight bits are
        // 'f' and the last four are dropped. In "Zm9v-_" SkipForeign passes over the two last
        // characters and reads "Zm9v".
        std::optional<Bytes> strict, skipSpaces, skipForeign;
    } cases[] = {
        {"Zm8", toBytes("fo"), toBytes("fo"), toBytes("fo")},  // padding is optional
        {"Zg", toBytes("f"), toBytes("f"), toBytes("f")},
        {"Zh==", toBytes("f"), toBytes("f"), toBytes("f")},     // left-over bits are dropped
        {"Z", refused, refused, refused},                       // one character holds no byte
        {"Zm9vY", refused, refused, refused},
        {"Zm8==", refused, toBytes("fo"), toBytes("fo")},       // padding past the group of four
        {"Zg=", refused, toBytes("f"), toBytes("f")},
        {"Zg===", refused, toBytes("f"), toBytes("f")},
        {"Zm=8", refused, toBytes("fo"), toBytes("fo")},        // padding inside
        {"=", refused, Bytes{}, Bytes{}},
        {"Zm9v\r\nYmFy", refused, toBytes("foobar"), toBytes("foobar")},
        {" Zm9v\tYmFy\f\v", refused, toBytes("foobar"), toBytes("foobar")},
        {"Zm9v*YmFy", refused, refused, toBytes("foobar")},   // a character outside the alphabet
        {"Zm9v-_", refused, refused, toBytes("foo")},         // the URL alphabet is not read
        {"Zm9v\xC3\xA9YmFy", refused, refused, toBytes("foobar")},  // not ASCII
        {std::string("Zm9v\0YmFy", 9), refused, refused, toBytes("foobar")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ByteCodec::base64Decode(c.text, Input::Strict), c.strict) << c.text;
        EXPECT_EQ(ByteCodec::base64Decode(c.text, Input::SkipSpaces), c.skipSpaces) << c.text;
        EXPECT_EQ(ByteCodec::base64Decode(c.text, Input::SkipForeign), c.skipForeign) << c.text;
    }
}

TEST(ByteCodecTest, RefusesBadHex) {
    // Some texts fail by odd length, others by a character that is no digit. The last is two bytes
    // long, so only the digit check can refuse it.
    for (const char* text : {"0", "abc", "0g", "g0", "0x12", " 12", "12 ", "\xC3\xA9"})
        EXPECT_EQ(ByteCodec::hexDecode(text), std::nullopt) << text;
}

// The digits' neighbours in ASCII, and bytes above it, are not digits.
TEST(ByteCodecTest, ValuesOfSingleHexDigits) {
    // Where char is signed the last two are negative, so they also cover a digit lookup that would
    // use the character as an index.
    const std::pair<char, int> cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
                                          {'/', -1}, {':', -1}, {'`', -1}, {'g', -1}, {'@', -1}, {'G', -1},
                                          {' ', -1}, {'\0', -1}, {'\xe0', -1}, {'\xff', -1}};
    // Printed as a number because some of these characters cannot be shown as text.
    for (const auto& [c, value] : cases) EXPECT_EQ(ByteCodec::hexDigitValue(c), value) << int(c);
}

TEST(ByteCodecTest, EveryLengthRoundTrips) {
    // The fixed seed gives the same bytes in each run, so a failing length can be repeated.
    std::mt19937 random(20);
    for (size_t length = 0; length < 200; ++length) {
        Bytes data(length);
        for (auto& b : data) b = static_cast<uint8_t>(random());
        for (Input input : kInputs)
            EXPECT_EQ(ByteCodec::base64Decode(ByteCodec::base64Encode(data), input), data) << length;
        EXPECT_EQ(ByteCodec::base64Decode(ByteCodec::base64EncodeLines(data, 64), Input::SkipSpaces), data);
        EXPECT_EQ(ByteCodec::hexDecode(ByteCodec::hexEncode(data, ByteCodec::HexCase::Upper)), data);
        // Integer division rounds up to whole groups: 4 bytes give 6 / 3 = 2 groups and 8
        // characters, 0 bytes give none.
        EXPECT_EQ(ByteCodec::base64Encode(data).size(), (length + 2) / 3 * 4);
    }
}

}  // namespace
