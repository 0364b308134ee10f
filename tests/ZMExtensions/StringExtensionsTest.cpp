/*
 * Checks the string helpers by running tables of inputs beside expected outputs, with the input
 * printed on failure. Localization is tested through a temporary folder that stands in for the
 * main bundle, while the other tests call pure functions and share no state. Non-ASCII text is
 * written as UTF-8 byte escapes, so the expected results do not depend on the encoding of the
 * source. Several tables end in empty or malformed input, because the helpers answer a fallback
 * value there instead of failing.
 */
#include "ZMExtensions/String+Extensions.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/ZMExtensions/ZMTestSupport.h"

namespace {

using zm::test::MainBundleOverride;
using zm::test::TempFolder;
using zm::test::writeFile;

TEST(StringLocalizedTest, RepairsFormatsOfTranslationsAndAnswersMissingKeys) {
    TempFolder resources;
    // The repair turns %s into %@ and leaves %d alone. An index survives it, so "%2$s before %1$s"
    // becomes "%2$@ before %1$@" and the arguments keep their swapped order.
    writeFile(resources.path() / "Localizable.strings",
              "\"greeting\" = \"Hello %s, you have %d items\";\n"
              "\"positional\" = \"%2$s before %1$s\";\n"
              "\"plain\" = \"Nothing to repair\";\n");
    // The strings file is written before the override is made, so the lookups find it whether the
    // bundle reads its table at once or on first use.
    MainBundleOverride bundle(resources.path());

    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {
        {"greeting", "Hello %@, you have %d items"},
        {"positional", "%2$@ before %1$@"},
        {"plain", "Nothing to repair"},
        {"missing %s key", "missing %@ key"},  // the key itself, repaired the same way
        {"missing", "missing"},
    };
    for (const auto& c : cases) EXPECT_EQ(zm::localized(c.key), c.expected) << c.key;
}

TEST(StringCharactersTest, CountsAndCutsUserPerceivedCharacters) {
    const std::string decomposed = "e\xCC\x81";                         // e + combining acute: one character
    const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";        // regional indicators F R
    const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // woman ZWJ girl
    // Lengths count characters, not bytes or code points: decomposed + "x" has four bytes and
    // three code points but length 2, and the doubled family has 22 bytes and length 2. Cutting by
    // bytes would split such a sequence and leave broken text.
    struct Case {
        std::string text;
        size_t length;
        std::string first;
    } cases[] = {
        {"", 0, ""},
        {"abc", 3, "a"},
        {"\xC3\xA9t\xC3\xA9", 3, "\xC3\xA9"},
        {decomposed + "x", 2, decomposed},
        {flag + "!", 2, flag},
        {family + family, 2, family},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zm::stringLength(c.text), c.length) << c.text;
        EXPECT_EQ(zm::firstCharacter(c.text), c.first) << c.text;
    }

    // This text has 13 bytes but four characters: a, the accented e, the flag and z. Index 2
    // therefore falls just before the flag, and index 4 is the end, where substringFrom is empty
    // and substringTo gives everything.
    const std::string text = "a" + decomposed + flag + "z";
    EXPECT_EQ(zm::substringFrom(text, 0), text);
    EXPECT_EQ(zm::substringFrom(text, 1), decomposed + flag + "z");
    EXPECT_EQ(zm::substringFrom(text, 2), flag + "z");
    EXPECT_EQ(zm::substringFrom(text, 4), "");
    EXPECT_EQ(zm::substringTo(text, 0), "");
    EXPECT_EQ(zm::substringTo(text, 3), "a" + decomposed + flag);
    EXPECT_EQ(zm::substringTo(text, 4), text);
    // Past the end is taken as the end, never a crash.
    EXPECT_EQ(zm::substringFrom(text, 99), "");
    EXPECT_EQ(zm::substringTo(text, 99), text);
}

TEST(StringCharactersTest, ChangesTheCaseOfTheFirstCharacterOnly) {
    // The sharp s rows split the literal after \x9F because a hex escape takes as many hex digits
    // as follow, and the "ad" would be read as part of it. The second accented letter and the W of
    // "World" show that later characters keep their case.
    struct Case {
        const char* text;
        const char* upper;
        const char* lower;
    } cases[] = {
        {"", "", ""},
        {"hello World", "Hello World", "hello World"},
        {"Hello", "Hello", "hello"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"\xC3\x9F" "ad", "SSad", "\xC3\x9F" "ad"},  // full case mapping: sharp s upper-cases to SS
        {"1abc", "1abc", "1abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zm::stringWithFirstLetterUppercased(c.text), c.upper) << c.text;
        EXPECT_EQ(zm::stringWithFirstLetterLowercased(c.text), c.lower) << c.text;
    }
}

TEST(StringContainsTest, IgnoresCaseAndDiacriticsOnlyWhenAsked) {
    // The last two columns differ where a match needs case or accents to be ignored. An empty
    // search text is contained in nothing here, unlike std::string::find, which would report a
    // match at position 0.
    struct Case {
        const char* text;
        const char* other;
        bool contains;
        bool containsCaseSensitive;
    } cases[] = {
        {"le caf\xC3\xA9 cr\xC3\xA8me", "CAFE CREME", true, false},
        {"le caf\xC3\xA9", "caf\xC3\xA9", true, true},
        {"le cafe\xCC\x81", "CAF\xC3\x89", true, false},  // decomposed accent in the text
        {"Password", "word", true, true},
        {"Password", "WORD", true, false},
        {"Password", "swordfish", false, false},
        {"anything", "", false, false},
        {"", "a", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zm::contains(c.text, c.other), c.contains) << c.text << " / " << c.other;
        EXPECT_EQ(zm::containsCaseSensitive(c.text, c.other), c.containsCaseSensitive) << c.text << " / " << c.other;
    }
}

TEST(StringFloatValueTest, ReadsTheLeadingNumber) {
    // Reading skips leading spaces and stops at the first character that cannot continue the
    // number. "1e" gives 1 because an exponent without digits is dropped, "0x10" gives 0 because
    // hex is not read, and "12,5" stops at the comma. Text without a number gives 0.
    struct Case {
        const char* text;
        float value;
    } cases[] = {
        {"3.5", 3.5f},       {"  -2.25kg", -2.25f}, {"+7", 7.0f},   {".5", 0.5f},   {"5.", 5.0f},
        {"1e3", 1000.0f},    {"1e", 1.0f},          {"2E-1x", 0.2f}, {"abc", 0.0f}, {"", 0.0f},
        {"-", 0.0f},         {".", 0.0f},           {"0x10", 0.0f}, {"12,5", 12.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(zm::floatValue(c.text), c.value) << c.text;
    // Both exponents lie outside the range of double as well as float: too large becomes infinity,
    // too small becomes zero.
    EXPECT_EQ(zm::floatValue("1e400"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(zm::floatValue("1e-400"), 0.0f);
}

TEST(StringWithTagTest, TurnsNewLineTagsIntoLinesThenReplacesKeysInOrder) {
    // The tag defaults to "[br]". Passing another one replaces the default, so "[br]" then stays
    // in the text as it is.
    EXPECT_EQ(zm::stringWithTag("first[br]second"), "first\nsecond");
    EXPECT_EQ(zm::stringWithTag("a<nl>b[br]c", {}, "<nl>"), "a\nb[br]c");
    EXPECT_EQ(zm::stringWithTag("Dear {name},[br]bye", {{"{name}", "Ann"}}), "Dear Ann,\nbye");
    // A later key matches what an earlier replacement wrote ("A" comes before "B").
    EXPECT_EQ(zm::stringWithTag("A", {{"A", "B!"}, {"B", "C"}}), "C!");
    // Empty keys and an empty tag change nothing.
    EXPECT_EQ(zm::stringWithTag("keep", {{"", "x"}}, ""), "keep");
}

TEST(StringHexColourTest, ReadsSixHexDigits) {
    // Surrounding whitespace and one leading "#" are dropped, and exactly six characters must
    // remain, so "##a1b2c3" and "a1b2c3d" give 0. Digits are then read up to the first bad one:
    // "12zz34" gives 0x12. "0x12ab" also has six characters, and its prefix is skipped. A result
    // of 0 can mean black or unreadable text.
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"#a1b2c3", 0xA1B2C3},   {"  A1B2C3 \n", 0xA1B2C3}, {"ffffff", 0xFFFFFF}, {"000000", 0},
        {"#fff", 0},             {"a1b2c3d", 0},            {"##a1b2c3", 0},     {"", 0},
        {"12zz34", 0x12},        {"zz1234", 0},             {"0x12ab", 0x12AB},
    };
    for (const auto& c : cases) EXPECT_EQ(zm::convertHexStringToUInt32(c.text), c.value) << c.text;
}

TEST(StringCamelCaseTest, JoinsUnderscoreNames) {
    // The first part has its first letter lowercased and later parts have theirs uppercased.
    // "_leading" has an empty first part, so "leading" counts as a later one and becomes
    // "Leading". Empty parts between or after underscores add nothing.
    struct Case {
        const char* text;
        const char* camel;
    } cases[] = {
        {"user_first_name", "userFirstName"},
        {"User_name", "userName"},
        {"already", "already"},
        {"double__underscore", "doubleUnderscore"},
        {"trailing_", "trailing"},
        {"_leading", "Leading"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(zm::camelCasedString(c.text), c.camel) << c.text;
}

}  // namespace
