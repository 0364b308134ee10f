// The strength levels: passwords against levels 0-5 with their words,
// colours, fills and picture names.

#include <gtest/gtest.h>

#include "browser/PasswordCheckerManager.h"
#include "settings/UIColor+util.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

class PasswordCheckerManagerTest : public TestDevice {};

// The estimate is the length times the base-2 logarithm of the combined size of the classes
// present, cut to a whole number. Eight lower-case letters give 8 x 4.70 = 37.6, so 37; sixteen
// characters of all classes, 74 in total, give 16 x 6.21 = 99.3, so 99.
TEST_F(PasswordCheckerManagerTest, PasswordsAreRatedByTheirTruncatedBitEstimate) {
    struct Case {
        const char* name;
        // A missing password and an empty one both rate 0. Any other text rates at least 1, even
        // when none of its characters belongs to a class.
        std::optional<std::string> password;
        // The rows sit close around the steps: 32 is still level 1 and 33 is level 2, 93 is level
        // 3 and 99 level 4, 155 is level 4 and 161 level 5. Rounding instead of cutting would lift
        // seven lower-case letters, at 32.9, to level 2.
        int level;
    } cases[] = {
        {"no password", std::nullopt, 0},
        {"empty", std::string(), 0},
        {"spaces only: no class", std::string("    "), 1},
        {"accented letters only", std::string("\xC3\xA9\xC3\xA8"), 1},
        {"7 lower-case: 32.9 -> 32", std::string("abcdefg"), 1},
        {"8 lower-case: 37", std::string("abcdefgh"), 2},
        {"9 digits: 29", std::string("123456789"), 1},
        {"10 digits: 33", std::string("1234567890"), 2},
        {"a space counts in the length only", std::string("abcd efgh"), 2},
        {"all classes, 5: 31", std::string("aA1!b"), 1},
        {"all classes, 6: 37", std::string("aA1!bc"), 2},
        {"all classes, 8: 49", std::string("aA1!bcde"), 3},
        {"all classes, 15: 93", std::string("aA1!bcdefghijkl"), 3},
        {"all classes, 16: 99", std::string("aA1!bcdefghijklm"), 4},
        {"all classes, 25: 155", std::string("aA1!bcdefghijklmnopqrstuv"), 4},
        {"all classes, 26: 161", std::string("aA1!bcdefghijklmnopqrstuvw"), 5},
        {"letters and digits, 9: 53", std::string("aB3dEf6hI"), 3},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the passwords themselves say little.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PasswordCheckerManager::securityLevelForPassword(c.password), c.level);
    }
}

TEST_F(PasswordCheckerManagerTest, EachLevelHasItsWordsColourFillAndPictures) {
    struct Case {
        int level;
        const char* text;
        // The theme number is turned into a colour by the settings helper, so the check below ties
        // both to one table. Levels 4 and 5 share theme 2 and differ in words, fill and pictures.
        int theme;
        // Holds either a whole number or a fraction, and comparison looks at the kind as well as
        // the value: 0L does not equal 0.0.
        PasswordCheckerManager::Fill fill;
    } cases[] = {
        {0, "No Password", 8, 0L}, {1, "Weak", 6, 0.2},      {2, "Fair", 7, 0.4},
        {3, "Good", 4, 0.6},       {4, "Excellent", 2, 0.8}, {5, "Fantastic", 2, 1L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(PasswordCheckerManager::securityLevelDescription(c.level), c.text);
        EXPECT_EQ(PasswordCheckerManager::colorThemeForSecurityLevel(c.level), c.theme);
        EXPECT_EQ(PasswordCheckerManager::colorForSecurityLevel(c.level), util::colorForColorTheme(c.theme));
        EXPECT_EQ(PasswordCheckerManager::securityLevelPercent(c.level), c.fill);
        EXPECT_EQ(PasswordCheckerManager::getSecurityIconForSecurityLevel(c.level),
                  "GaugeSafe_" + std::to_string(c.level) + ".png");
        EXPECT_EQ(PasswordCheckerManager::sliderImageForSecurityLevel(c.level),
                  "Slider_GaugeSafe_" + std::to_string(c.level) + ".png");
    }
    // The empty and the full gauge are whole numbers; the others fractions.
    EXPECT_TRUE(std::holds_alternative<long>(*PasswordCheckerManager::securityLevelPercent(0)));
    EXPECT_TRUE(std::holds_alternative<double>(*PasswordCheckerManager::securityLevelPercent(3)));
}

TEST_F(PasswordCheckerManagerTest, LevelsOutsideTheScaleHaveNoWordsColourOrFill) {
    // The scale runs from 0 to 5, so -1 and 6 are the nearest levels outside it.
    for (int level : {-1, 6, 100}) {
        SCOPED_TRACE(level);
        EXPECT_FALSE(PasswordCheckerManager::securityLevelDescription(level));
        EXPECT_FALSE(PasswordCheckerManager::colorForSecurityLevel(level));
        EXPECT_FALSE(PasswordCheckerManager::securityLevelPercent(level));
    }
    // Picture names are formed for any number.
    EXPECT_EQ(PasswordCheckerManager::getSecurityIconForSecurityLevel(7), "GaugeSafe_7.png");
}

}  // namespace
}  // namespace kestrin::test
