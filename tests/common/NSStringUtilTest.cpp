#include "common/NSString+util.h"

#include <cmath>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::CGRect;
using platform::CGRectMake;
using util::StringEncoding;

// A text and what the function under test answers for it.
template <class Expected>
struct TextCase {
    const char* text;
    Expected expected;
};

// A text, an encoding and what a conversion answers (nothing: it fails).
struct EncodingCase {
    const char* text;
    StringEncoding encoding;
    std::optional<std::string> expected;
};

TEST(NSStringUtilTest, MakeUsableUrl) {
    const TextCase<const char*> cases[] = {
        {"", ""},
        {"example.com", "http://example.com"},
        {"www.example.com/a?b=c", "http://www.example.com/a?b=c"},
        {"http://example.com", "http://example.com"},
        {"https://example.com/x", "https://example.com/x"},
        {"HTTPS://EXAMPLE.COM", "HTTPS://EXAMPLE.COM"},
        {"ftp://a.b", "ftp://a.b"},
        {"ftp.example.org", "ftp://ftp.example.org"},
        // Only a leading scheme counts: a text that merely contains one is not a URL.
        {"example.com/?next=https://other.org", "http://example.com/?next=https://other.org"},
        {"javascript:alert(1)//http://x", "http://javascript:alert(1)//http://x"},
        {" http://example.com", "http:// http://example.com"},
        {"httpbin.org", "http://httpbin.org"},
    };
    for (const auto& c : cases) EXPECT_EQ(util::makeUsableUrl(c.text), c.expected) << c.text;
}

TEST(NSStringUtilTest, StringFromBOOLIsLocalised) {
    EXPECT_EQ(util::stringFromBOOL(true), "ON");
    EXPECT_EQ(util::stringFromBOOL(false), "OFF");
}

TEST(NSStringUtilTest, RectanglesToTextAndBack) {
    EXPECT_EQ(util::stringFromCGRect(CGRectMake(1.9, -2.7, 3, 4)), "{{1,-2},{3,4}}");
    EXPECT_EQ(util::stringFromCGRect(CGRectMake(1e12, -1e12, std::nan(""), 0)),
              "{{2147483647,-2147483648},{0,0}}");

    const TextCase<CGRect> cases[] = {
        {"{{1,2},{3,4}}", CGRectMake(1, 2, 3, 4)},
        {"1,2,3,4", CGRectMake(1, 2, 3, 4)},
        {"{{-5, 6},{ +7,8px}}", CGRectMake(-5, 6, 7, 8)},
        {"{{a,2},{3,4}}", CGRectMake(0, 2, 3, 4)},
        {"{{1,2},{3}}", platform::CGRectZero},
        {"{{1,2},{3,4}},", platform::CGRectZero},
        {"", platform::CGRectZero},
        {"{{99999999999,2},{3,4}}", CGRectMake(2147483647, 2, 3, 4)},
    };
    for (const auto& c : cases) EXPECT_EQ(util::CGRectFromString(c.text), c.expected) << c.text;

    const CGRect rect = CGRectMake(12, -34, 56, 78);
    EXPECT_EQ(util::CGRectFromString(util::stringFromCGRect(rect)), rect);
}

TEST(NSStringUtilTest, RectangleMovedToTheDesktopCard) {
    const TextCase<CGRect> cases[] = {
        {"{{34,40},{68,100}}", CGRectMake(24, 145, 49, 72)},
        {"{{0,0},{340,340}}", CGRectMake(0, 0, 247, 247)},
        {"{{-10,300},{5,50}}", CGRectMake(-7, -7, 3, 36)},
        {"junk", CGRectMake(0, 247, 0, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(util::CGRectFromStringiOStoMacOS(c.text), c.expected) << c.text;
}

TEST(NSStringUtilTest, StartWithAndEndWith) {
    struct Case {
        const char* receiver;
        const char* text;
        bool starts;
        bool ends;
    };
    const Case cases[] = {
        {"abc", "ab", true, false},
        {"abc", "bc", false, true},
        {"abc", "abc", true, true},
        {"abc", "", false, false},
        {"", "a", false, false},
        {"abc", "abcd", false, false},
        {"abab", "ab", true, true},  // a true suffix test, not the first occurrence
        {"aXbXa", "a", true, true},
        {"héllo", "llo", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::startWith(c.receiver, c.text), c.starts) << c.receiver << " / " << c.text;
        EXPECT_EQ(util::endWith(c.receiver, c.text), c.ends) << c.receiver << " / " << c.text;
    }
}

TEST(NSStringUtilTest, AllowingOnlyCharactersInSet) {
    const util::CharacterSet digitsAndSpace = [](char32_t c) { return (c >= '0' && c <= '9') || c == ' '; };
    const util::CharacterSet digits = [](char32_t c) { return c >= '0' && c <= '9'; };
    const util::CharacterSet accented = [](char32_t c) { return c == U'é' || c == U'\u00A0'; };
    struct Case {
        const char* text;
        const util::CharacterSet* set;
        const char* expected;
    };
    const Case cases[] = {
        {"a 1 2", &digitsAndSpace, "1 2"},
        {" 12", &digitsAndSpace, "12"},
        {"1  2", &digitsAndSpace, "1  2"},
        {"12 ", &digitsAndSpace, "12 "},
        {"+33 (0)6 12", &digits, "330612"},
        {"+33 (0)6 12", &digitsAndSpace, "33 06 12"},
        {"aé\u00A0é", &accented, "é\u00A0é"},
        {"aéb\u00A0é", &accented, "éé"},  // the space follows a dropped character
        {"\u00A0é", &accented, "é"},
        {"", &digits, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::stringByAllowingOnlyCharactersInSet(c.text, *c.set), c.expected) << c.text;
    }
}

TEST(NSStringUtilTest, SecuredTextCountsUTF16Units) {
    EXPECT_EQ(util::securedText(""), "");
    EXPECT_EQ(util::securedText("abc"), "•••");
    EXPECT_EQ(util::securedText("é€"), "••");
    EXPECT_EQ(util::securedText("😀"), "••");  // one character, two UTF-16 units
}

TEST(NSStringUtilTest, TruncateMiddle) {
    struct Case {
        const char* text;
        long n;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdefghijklmnopqrst", 10, "abcdef...opqrst"},
        {"abcdefghijklm", 10, "abcdefghijklm"},  // 13 = n + 3: unchanged
        {"abcdefghijklmn", 10, "abcdef...ijklmn"},
        {"abcd", 0, "a...d"},
        {"abc", 0, "abc"},
        {"", 0, ""},
        {"ab", -10, "..."},
        {"ééééééé", 1, "éé...éé"},
        {"😀bc😀", 1, "😀...😀"},
        {"😀bc😀", 0, "..."},  // half a surrogate pair is left out, never split
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::truncateMiddleFromNbChar(c.text, c.n), c.expected) << c.text << " " << c.n;
    }
}

TEST(NSStringUtilTest, FirstLetterCase) {
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {"", "", ""},
        {"Hello", "hello", "Hello"},
        {"hELLO", "hELLO", "HELLO"},
        {"éa", "éa", "Éa"},
        {"ÉA", "éA", "ÉA"},
        {"ßa", "ßa", "SSa"},
        {"1abc", "1abc", "1abc"},
        {"Жук", "жук", "Жук"},
        {"İx", "i\u0307x", "İx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::lowercaseFirstLetter(c.text), c.lower) << c.text;
        EXPECT_EQ(util::uppercaseFirstLetter(c.text), c.upper) << c.text;
    }
}

TEST(NSStringUtilTest, OccurrencesIgnoreCaseAndAccents) {
    struct Case {
        const char* text;
        const char* needle;
        size_t expected;
    };
    const Case cases[] = {
        {"Crème brûlée, crème", "CREME", 2},
        {"aaaa", "aa", 2},
        {"aaa", "aa", 1},
        {"abc", "", 0},
        {"", "a", 0},
        {"Ça ça CA", "ca", 3},
        {"cafe\u0301 café CAFÉ", "café", 3},  // decomposed and composed accents alike
        {"abc", "d", 0},
        {"Ωmega ωMEGA", "ΩMEGA", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::numberOfOccurrencesOfString(c.text, c.needle), c.expected) << c.text << " / " << c.needle;
    }
}

TEST(NSStringUtilTest, HexForms) {
    EXPECT_EQ(util::stringToHexString("AB"), "4142");
    EXPECT_EQ(util::stringToHexString("é"), "C3A9");
    EXPECT_EQ(util::stringToHexString(std::string("a\0b", 3)), "61");
    EXPECT_EQ(util::stringToHexString(""), "");

    EXPECT_EQ(util::stringToUTF16Hex("é"), "e9");
    EXPECT_EQ(util::stringToUTF16Hex("€"), "20ac");
    EXPECT_EQ(util::stringToUTF16Hex("A\n"), "410a");
    EXPECT_EQ(util::stringToUTF16Hex("😀"), "d83dde00");
    EXPECT_EQ(util::stringToUTF16Hex(""), "");
}

TEST(NSStringUtilTest, HexToUnencodedString) {
    const TextCase<std::optional<std::string>> cases[] = {
        {"4142", "AB"},
        {"", ""},
        {"414", std::nullopt},
        {"4G", std::nullopt},
        {"zz41", std::nullopt},
        {"41 2", std::nullopt},
        {"-1", std::nullopt},
        {"e9FF", "éÿ"},
        {"00", std::string(1, '\0')},
        {"é1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(util::hexToUnencodedString(c.text), c.expected) << c.text;
    EXPECT_EQ(util::hexToUnencodedString(util::stringToHexString("Hello, world")), "Hello, world");
}

TEST(NSStringUtilTest, Base64Encode) {
    const EncodingCase cases[] = {
        {"", StringEncoding::UTF8, ""},
        {"f", StringEncoding::UTF8, "Zg=="},
        {"fo", StringEncoding::UTF8, "Zm8="},
        {"foo", StringEncoding::UTF8, "Zm9v"},
        {"hello", StringEncoding::UTF8, "aGVsbG8="},
        {"é", StringEncoding::UTF8, "w6k="},
        {"é", StringEncoding::ISOLatin1, "6Q=="},
        {"é", StringEncoding::ASCII, std::nullopt},
        {"€", StringEncoding::ISOLatin1, std::nullopt},
        {"A", StringEncoding::Unicode, "//5BAA=="},
    };
    for (const auto& c : cases) EXPECT_EQ(util::base64EncodeString(c.text, c.encoding), c.expected) << c.text;

    // Long texts stay on one line.
    const std::optional<std::string> encoded = util::base64EncodeString(std::string(300, 'x'));
    ASSERT_TRUE(encoded.has_value());
    EXPECT_EQ(encoded->find('\n'), std::string::npos);
    EXPECT_EQ(encoded->size(), 400u);
}

TEST(NSStringUtilTest, Base64Decode) {
    const EncodingCase cases[] = {
        {"", StringEncoding::UTF8, ""},
        {"aGVsbG8=", StringEncoding::UTF8, "hello"},
        {"aGVsbG8", StringEncoding::UTF8, "hello"},
        {"w6k=", StringEncoding::UTF8, "é"},
        {"6Q==", StringEncoding::ISOLatin1, "é"},
        {"6Q==", StringEncoding::UTF8, std::nullopt},   // not UTF-8
        {"6Q==", StringEncoding::ASCII, std::nullopt},  // not 7-bit
        {"//5BAA==", StringEncoding::Unicode, "A"},
        {"/v8AQQ==", StringEncoding::Unicode, "A"},      // big-endian mark
        {"QQA=", StringEncoding::Unicode, "A"},          // no mark: little-endian
        {"aGVs bG8=", StringEncoding::UTF8, std::nullopt},
        {"aGVsbG8=\n", StringEncoding::UTF8, std::nullopt},
        {"a", StringEncoding::UTF8, std::nullopt},
        {"aGVsbG8==", StringEncoding::UTF8, std::nullopt},
        {"aG=sbG8=", StringEncoding::UTF8, std::nullopt},
        {"aGVsbG8*", StringEncoding::UTF8, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(util::base64DecodeString(c.text, c.encoding), c.expected) << c.text;

    for (const char* text : {"", "a", "ab", "abc", "Grüße, 世界 😀", "line\nbreak"}) {
        for (StringEncoding encoding : {StringEncoding::UTF8, StringEncoding::Unicode}) {
            const std::optional<std::string> encoded = util::base64EncodeString(text, encoding);
            ASSERT_TRUE(encoded.has_value());
            EXPECT_EQ(util::base64DecodeString(*encoded, encoding), text) << text;
        }
    }
}

TEST(NSStringUtilTest, IsValidEmail) {
    const TextCase<bool> cases[] = {
        {"a@b.com", true},
        {"john.doe+tag@mail.example.org", true},
        {"x_y%z-1@a-b.c-d.info", true},
        {"A@B.CO", true},
        {"a@b", false},          // no dot after the at sign
        {"a@b.c", false},        // top-level part too short
        {"a@b.museum", false},   // top-level part of more than 4 letters
        {"a@b.c0m", false},
        {"@b.com", false},
        {"a b@c.com", false},
        {"a@b.com ", false},
        {" a@b.com", false},
        {"a@@b.com", false},
        {"a@b..com", false},
        {"a@.b.com", false},
        {"é@b.com", false},
        {"a@b.com.", false},
        {"", false},
    };
    // The same language as the regular expression the rule is written in.
    const std::regex reference("[A-Z0-9a-z\\._%+-]+@([A-Za-z0-9-]+\\.)+[A-Za-z]{2,4}");
    for (const auto& c : cases) {
        EXPECT_EQ(util::isValidEmail(c.text), c.expected) << c.text;
        EXPECT_EQ(util::isValidEmail(c.text), std::regex_match(std::string(c.text), reference)) << c.text;
    }
}

TEST(NSStringUtilTest, IsValidEmailSurvivesVeryLongTexts) {
    EXPECT_TRUE(util::isValidEmail(std::string(200000, 'a') + "@example.com"));
    std::string manyLabels = "a@";
    for (int i = 0; i < 100000; ++i) manyLabels += "a.";
    EXPECT_TRUE(util::isValidEmail(manyLabels + "com"));
    EXPECT_FALSE(util::isValidEmail(manyLabels + "c"));
}

TEST(NSStringUtilTest, IsValidUrl) {
    const TextCase<bool> cases[] = {
        {"http://example.com", true},
        {"https://example.com/path?q=1#top", true},
        {"ftp://files.example.org/a.txt", true},
        {"http://localhost:8080", true},
        {"http://en.example.org/wiki/Foo_(bar)", true},
        {"www.example.com", true},
        {"example.com", true},
        {"example.co.uk/path", true},
        {"sub.example.org:8080/x", true},
        {"192.168.0.1", true},
        {"192.168.0.1:8080/admin", true},
        {"a@b.com", true},
        {"mailto:a@b.com", true},
        {"http://bücher.de/straße", true},
        {"bücher.de", true},
        {"", false},
        {"example", false},
        {"file.txt", false},           // not a known top-level domain
        {"hello world", false},
        {"see example.com", false},    // the link does not cover the whole text
        {"example.com extra", false},
        {"example.com.", false},       // the sentence's full stop is not part of the link
        {"example.com,", false},
        {"http://example.com)", false},
        {"http://", false},
        {"http:///path", false},
        {"javascript:alert(1)", false},
        {"http://exa mple.com", false},
        {"ex_ample.com", false},
        {"-example.com", false},
        {"example.com:80a", false},
        {"mailto:nobody", false},
        {"line\nbreak.com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(util::isValidUrl(c.text), c.expected) << c.text;
}

}  // namespace
