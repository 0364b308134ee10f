/*
 * Holds the platform::unicode functions to fixed answers for conversion between UTF-8, UTF-16 and
 * code points, for case mapping, for character boundaries and for white space. The conversion test
 * sends each text through several functions and requires them to agree, so a change to how one of
 * them treats bad bytes shows up against the others. The remaining tests compare single calls with
 * literals.
 */
#include "platform/foundation/UnicodeText.h"

#include <gtest/gtest.h>

namespace unicode = platform::unicode;

namespace {

TEST(UnicodeTextTest, EachBadByteReadsAsOneReplacementCharacter) {
    // The euro sign and the accented letter count one unit each and the emoji two, which makes 4.
    // For broken input the count is per byte: E2 82 gives two replacements, not one for the cut
    // sequence.
    const struct {
        std::string text;
        std::u32string codePoints;
        size_t utf16Length;
    } cases[] = {
        {"", U"", 0},
        {"abc", U"abc", 3},
        {"é€😀", U"é€😀", 4},                           // a surrogate pair counts two
        {"a\xFF" "b", U"a\uFFFDb", 3},
        {"\xE2\x82", U"\uFFFD\uFFFD", 2},               // a cut sequence: one per byte
        {"\xC0\x80", U"\uFFFD\uFFFD", 2},               // an overlong form
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", 3},     // an encoded surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", 4},  // past U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unicode::decodeUTF8(c.text), c.codePoints) << c.text;
        EXPECT_EQ(unicode::utf16Length(c.text), c.utf16Length) << c.text;
        EXPECT_EQ(unicode::toUTF16(c.text).size(), c.utf16Length) << c.text;
        // Code points are compared, not bytes: bad bytes have become U+FFFD by now, so the
        // original text cannot come back.
        EXPECT_EQ(unicode::decodeUTF8(unicode::fromUTF16(unicode::toUTF16(c.text))), c.codePoints) << c.text;
        EXPECT_EQ(unicode::encodeUTF8(c.codePoints), unicode::fromUTF16(unicode::toUTF16(c.text))) << c.text;
    }
    // The literal is split because a hex escape takes all hex digits that follow, and b is one.
    EXPECT_EQ(unicode::fromUTF16(u"a\xD800" "b"), "a\uFFFD" "b");  // a lone surrogate
    EXPECT_EQ(unicode::encodeUTF8(U"\x110000"), "\uFFFD");
    EXPECT_TRUE(unicode::isASCII("plain\x7F"));
    EXPECT_FALSE(unicode::isASCII("caf\xC3\xA9"));
}

TEST(UnicodeTextTest, MapsCaseFullyWhateverTheUsersLanguage) {
    EXPECT_EQ(unicode::uppercase(U'ß'), U"SS");
    EXPECT_EQ(unicode::uppercase(U'\uFB01'), U"FI");
    EXPECT_EQ(unicode::lowercase(U'İ'), U"i\u0307");
    EXPECT_EQ(unicode::lowercase(U'I'), U"i");  // never the Turkish dotless i
    EXPECT_EQ(unicode::uppercase(U'i'), U"I");
    EXPECT_EQ(unicode::uppercase(U'😀'), U"😀");
    // The final sigma depends on its neighbours, so this needs the overload for whole texts.
    EXPECT_EQ(unicode::lowercase(std::string_view("ÀÉÎ Straße ΟΔΟΣ")), "àéî straße οδος");  // final sigma
    EXPECT_EQ(unicode::uppercase(std::string_view("straße ǆ")), "STRASSE Ǆ");
    EXPECT_EQ(unicode::lowercase(std::string_view("ASCII Only 42")), "ascii only 42");
}

TEST(UnicodeTextTest, CountsUserPerceivedCharacters) {
    const struct {
        const char* text;
        size_t count;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"e\u0301", 1},
        {"\U0001F469\u200D\U0001F4BB", 1},  // joined emoji
        {"\U0001F1EB\U0001F1F7", 1},        // a flag
        {"\r\n", 1},
        {"한국어", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(unicode::characterCount(c.text), c.count) << c.text;
    // Byte offsets, with both ends included: three characters give four boundaries, and the
    // accented e spans bytes 1 to 4.
    EXPECT_EQ(unicode::characterBoundaries("ae\u0301b"), (std::vector<size_t>{0, 1, 4, 5}));
}

TEST(UnicodeTextTest, KnowsThePlatformsWhiteSpace) {
    for (char32_t c : {U' ', U'\t', U'\n', U'\r', U'\f', U'\v', U'\u0085', U'\u00A0', U'\u2003', U'\u2028', U'\u3000'})
        EXPECT_TRUE(unicode::isWhitespaceOrNewline(c)) << static_cast<uint32_t>(c);
    // U+200B and U+FEFF have no width but are not white space in Unicode.
    for (char32_t c : {U'a', U'\u200B', U'\uFEFF', U'_'})
        EXPECT_FALSE(unicode::isWhitespaceOrNewline(c)) << static_cast<uint32_t>(c);
}

}  // namespace
