/*
 * Checks percent encoding and decoding with tables that run each text through every variant. The
 * encoders differ in which bytes they leave alone, and the decoders in what they do with malformed
 * escapes and NUL bytes. The last test joins the two sides and sends all 256 byte values through
 * an encoder and back.
 */
#include "platform/foundation/PercentCodec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using platform::PercentCodec;
using Kept = platform::PercentCodec::Kept;
using namespace std::string_literals;

namespace {

TEST(PercentCodecTest, EncodersKeepTheirOwnBytesOnly) {
    // Each row holds a text and its result per set of kept bytes. The ASCII column escapes only
    // bytes from 0x80 up, so a space, "%" and control bytes stay as they are. Texts with a raw NUL
    // need the s suffix, because a string built from a plain literal would end at that byte.
    const struct {
        std::string text;
        std::string unreserved;
        std::string comma;
        std::string slash;
        std::string ascii;
    } cases[] = {
        {"", "", "", "", ""},
        {"AZaz09-._~", "AZaz09-._~", "AZaz09-._~", "AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b", "a%20b", "a%20b", "a b"},
        {",/", "%2C%2F", ",%2F", "%2C/", ",/"},
        {":?#[]@", "%3A%3F%23%5B%5D%40", "%3A%3F%23%5B%5D%40", "%3A%3F%23%5B%5D%40", ":?#[]@"},
        {"!$&'()*+;=%", "%21%24%26%27%28%29%2A%2B%3B%3D%25", "%21%24%26%27%28%29%2A%2B%3B%3D%25",
         "%21%24%26%27%28%29%2A%2B%3B%3D%25", "!$&'()*+;=%"},
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac", "%C3%A9t%C3%A9%20%E2%82%AC", "%C3%A9t%C3%A9%20%E2%82%AC",
         "%C3%A9t%C3%A9%20%E2%82%AC", "%C3%A9t%C3%A9 %E2%82%AC"},
        {"\0\x1f\x7f\xff"s, "%00%1F%7F%FF", "%00%1F%7F%FF", "%00%1F%7F%FF", "\0\x1f\x7f%FF"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PercentCodec::encode(c.text), c.unreserved);
        EXPECT_EQ(PercentCodec::encode(c.text, Kept::Unreserved), c.unreserved);
        EXPECT_EQ(PercentCodec::encode(c.text, Kept::UnreservedAndComma), c.comma);
        EXPECT_EQ(PercentCodec::encode(c.text, Kept::UnreservedAndSlash), c.slash);
        EXPECT_EQ(PercentCodec::encode(c.text, Kept::ASCII), c.ascii);
    }
}

TEST(PercentCodecTest, DecodersDifferOnlyInBadEscapesAndNUL) {
    // nullopt means the decoder refuses the whole text. For "%%41" the keeping decoder finds no
    // two hex digits after the first "%", leaves that one byte and goes on, so the following %41
    // still becomes "A" and the result is "%A". For "%2541" only %25 is decoded, and the "%" it
    // yields is not read again.
    const struct {
        std::string text;
        std::optional<std::string> strict;
        std::optional<std::string> refusingNUL;
        std::string keepingBad;
    } cases[] = {
        {"", "", "", ""},
        {"plain text", "plain text", "plain text", "plain text"},
        // "+" is not a space, and an escape is decoded once only.
        {"a+b", "a+b", "a+b", "a+b"},
        {"%2541", "%41", "%41", "%41"},
        // Reserved bytes, digits of either case.
        {"%2F%3f%3D%26%23%2b", "/?=&#+", "/?=&#+", "/?=&#+"},
        {"%c3%A9t%C3%a9%E2%82%AC", "\xc3\xa9t\xc3\xa9\xe2\x82\xac", "\xc3\xa9t\xc3\xa9\xe2\x82\xac",
         "\xc3\xa9t\xc3\xa9\xe2\x82\xac"},
        // Bytes that are not UTF-8 are no concern of the codec.
        {"%FF%fe", "\xff\xfe", "\xff\xfe", "\xff\xfe"},
        // Bad escapes.
        {"%zz", std::nullopt, std::nullopt, "%zz"},
        {"a%4gb", std::nullopt, std::nullopt, "a%4gb"},
        {"%%41", std::nullopt, std::nullopt, "%A"},
        {"% 41", std::nullopt, std::nullopt, "% 41"},
        // A "%" too near the end.
        {"%", std::nullopt, std::nullopt, "%"},
        {"100%", std::nullopt, std::nullopt, "100%"},
        {"a%4", std::nullopt, std::nullopt, "a%4"},
        {"%41%", std::nullopt, std::nullopt, "A%"},
        // NUL bytes, escaped or as they are.
        {"a%00b", "a\0b"s, std::nullopt, "a\0b"s},
        {"a\0b"s, "a\0b"s, std::nullopt, "a\0b"s},
        {"%zz%00", std::nullopt, std::nullopt, "%zz\0"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PercentCodec::decodeStrict(c.text), c.strict);
        EXPECT_EQ(PercentCodec::decodeRefusingNUL(c.text), c.refusingNUL);
        EXPECT_EQ(PercentCodec::decodeKeepingBadEscapes(c.text), c.keepingBad);
    }
}

TEST(PercentCodecTest, EveryByteComesBackFromItsEscapes) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    // Kept::ASCII is left out because it does not escape "%", so a "%" in the text could not be
    // told from the start of an escape.
    for (Kept kept : {Kept::Unreserved, Kept::UnreservedAndComma, Kept::UnreservedAndSlash}) {
        const std::string encoded = PercentCodec::encode(bytes, kept);
        EXPECT_EQ(PercentCodec::decodeStrict(encoded), bytes);
        EXPECT_EQ(PercentCodec::decodeKeepingBadEscapes(encoded), bytes);
        EXPECT_EQ(PercentCodec::decodeRefusingNUL(encoded), std::nullopt) << "the NUL byte is in the text";
        // Byte 0 comes first and is encoded as the three characters "%00". Dropping them leaves a
        // text without NUL, which must decode to the other 255 bytes.
        EXPECT_EQ(PercentCodec::decodeRefusingNUL(encoded.substr(3)), bytes.substr(1));
    }
}

}  // namespace
