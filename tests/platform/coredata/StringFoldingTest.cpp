/*
 * Runs two text operations over tables of cases: folding, which can drop case and accents
 * separately, and wildcard matching, which must cover the whole text. Both work on UTF-8, so the
 * rows mix one-byte and longer characters, and each failure prints the text or pattern of its row.
 */
#include "platform/coredata/StringFolding.h"

#include <gtest/gtest.h>

namespace kestrin::test {
namespace {

using platform::StringFolding;

TEST(StringFoldingTest, FoldsCaseAndDiacritics) {
    // The two flags go to fold in this order: the first alone turns "Généric" into "généric", the
    // second alone into "Generic".
    struct Case {
        const char* text;
        bool c, d;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"Généric Picture", false, false, "Généric Picture"},
        {"Généric Picture", true, false, "généric picture"},
        {"Généric Picture", false, true, "Generic Picture"},
        {"Généric Picture", true, true, "generic picture"},
        {"ÀÉÎÕÜÇÑŸ", true, true, "aeioucny"},
        {"ÀÉÎÕÜÇÑŸ", true, false, "àéîõüçñÿ"},
        {"ŁódŹ", true, true, "łodz"},  // a stroke is part of the letter, as in the search
        {"Straße Æon", true, true, "strasse æon"},
        {"Straße", false, true, "Straße"},
        {"\uFF21\uFF42", true, false, "ab"},  // width goes with case
        {"\uFF21\uFF42", false, true, "\uFF21\uFF42"},
        {"ΑΒΓ ДЖЁ", true, false, "αβγ джё"},
        {"e\xCC\x81", false, true, "e"},             // combining accent removed
        {"bad\xff\xc3", true, true, "bad\xff\xc3"},  // malformed bytes kept as they are
        {"", true, true, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(StringFolding::fold(c.text, c.c, c.d), c.expected) << c.text;
}

TEST(StringFoldingTest, LikeMatchesWholeTextsWithWildcards) {
    // Holds std::string rather than a plain pointer because the last row builds its text at run
    // time.
    struct Case {
        std::string text;
        std::string pattern;
        bool expected;
    };
    // In "*X*X*" against "aXbXc" the three stars take "a", "b" and "c". The last row has no "b" to
    // find, and trying every way to split 5000 letters among its stars would take very long.
    const std::vector<Case> cases = {
        {"Generic_Picture", "Generic_Picture", true},
        {"Generic_Picture", "Generic?Picture", true},
        {"GenericXPicture", "Generic_Picture", false},  // "_" is a plain character
        {"100%", "1%", false},
        {"abc", "*", true},
        {"", "*", true},
        {"", "?", false},
        {"abc", "a*c", true},
        {"abc", "a*b", false},
        {"aXbXc", "*X*X*", true},
        {"éa", "?a", true},  // "?" is one character, not one byte
        {"a*b", "a\\*b", true},
        {"aXb", "a\\*b", false},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {std::string(5000, 'a'), "*a*a*a*b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(StringFolding::like(c.text, c.pattern), c.expected) << c.pattern;
}

}  // namespace
}  // namespace kestrin::test
