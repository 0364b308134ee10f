/*
 * Checks random password generation, the class tests around it and the options kept in the user
 * defaults. The first tests pass length and classes directly and repeat their draws, because one
 * random password proves little. The last test changes options through the manager or straight in
 * the defaults, then lets generatePassword() read them back. Its steps share those defaults, so
 * their order matters.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/PasswordCheckerManager.h"
#include "browser/PasswordGeneratorManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

using platform::NSUserDefaults;
using platform::Value;

class PasswordGeneratorManagerTest : public TestDevice {
protected:
    static std::shared_ptr<NSUserDefaults> defaults() { return NSUserDefaults::standardUserDefaults(); }
    // True for empty text as well, so callers check the length separately.
    static bool allOf(const std::string& text, const std::string& characters) {
        return text.find_first_not_of(characters) == std::string::npos;
    }
    static bool anyOf(const std::string& text, const char* characters) {
        return text.find_first_of(characters) != std::string::npos;
    }
};

TEST_F(PasswordGeneratorManagerTest, GeneratedPasswordsHaveTheLengthAndEveryChosenClass) {
    struct Case {
        const char* name;
        long length;
        bool lower, upper, numeric, symbol;
    } cases[] = {
        {"all four at the minimum length", 5, true, true, true, true},
        {"all four, long", 40, true, true, true, true},
        {"digits only", 12, false, false, true, false},
        {"symbols only", 6, false, false, false, true},
        {"letters of both cases", 8, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string alphabet =
            PasswordGeneratorManager::alphabetWithLowerCase(c.lower, c.upper, c.numeric, c.symbol);
        // With even, independent picks from 74 characters, 12 of them symbols, about 41 percent of
        // five-character passwords would have no symbol: 62/74 to the fifth power. The generator
        // therefore has to place each chosen class on purpose, and 200 draws would expose one that
        // leaves it to chance.
        for (int draw = 0; draw < 200; ++draw) {
            const std::string password =
                PasswordGeneratorManager::generatePasswordWithNChar(c.length, c.lower, c.upper, c.numeric, c.symbol);
            ASSERT_EQ(password.size(), static_cast<size_t>(c.length));
            ASSERT_TRUE(allOf(password, alphabet)) << password;
            // Equality checks both directions: a chosen class must appear, and one not chosen must
            // be absent.
            ASSERT_EQ(anyOf(password, kPasswordLowercaseCharacters), c.lower) << password;
            ASSERT_EQ(anyOf(password, kPasswordUppercaseCharacters), c.upper) << password;
            ASSERT_EQ(anyOf(password, kPasswordNumericCharacters), c.numeric) << password;
            ASSERT_EQ(anyOf(password, kPasswordSymbolCharacters), c.symbol) << password;
        }
    }
}

TEST_F(PasswordGeneratorManagerTest, ShortLengthsAndNoClassesGiveTheFixedAnswers) {
    // Five is the shortest length that gives a password, so 4 is the nearest value that yields
    // empty text.
    for (long length : {-1L, 0L, 4L}) {
        EXPECT_EQ(PasswordGeneratorManager::generatePasswordWithNChar(length, true, true, true, true), "") << length;
    }
    // With no class chosen the alphabet is a lone question mark, and the length is still kept.
    EXPECT_EQ(PasswordGeneratorManager::generatePasswordWithNChar(8, false, false, false, false), "????????");
    EXPECT_EQ(PasswordGeneratorManager::alphabetWithLowerCase(false, false, false, false), "?");
    EXPECT_EQ(PasswordGeneratorManager::alphabetWithLowerCase(true, true, true, true),
              std::string(kPasswordLowercaseCharacters) + kPasswordUppercaseCharacters + kPasswordNumericCharacters +
                  kPasswordSymbolCharacters);
}

TEST_F(PasswordGeneratorManagerTest, EveryCharacterOfTheAlphabetComesOut) {
    // A generator that skipped a part of the alphabet (a wrong remainder, an
    // off-by-one) would leave characters unseen in 4000 draws of 74.
    std::set<char> seen;
    // 500 passwords of 8 characters make the 4000 draws. Each character is then expected about 54
    // times, so an even generator has practically no chance of missing one.
    for (int draw = 0; draw < 500; ++draw) {
        for (char c : PasswordGeneratorManager::generatePasswordWithNChar(8, true, true, true, true)) seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 74u);
}

TEST_F(PasswordGeneratorManagerTest, TheClassCheckAndTheDerivedAlphabet) {
    EXPECT_TRUE(PasswordGeneratorManager::checkPasswordSecurity("aB3!x", true, true, true, true));
    // The hyphen is not among the symbols, so the symbol class is missing here.
    EXPECT_FALSE(PasswordGeneratorManager::checkPasswordSecurity("aB3-x", true, true, true, true));
    EXPECT_TRUE(PasswordGeneratorManager::checkPasswordSecurity("", false, false, false, false));
    // The check asks whether the demanded classes are present; the space and the accented letter
    // do no harm.
    EXPECT_TRUE(PasswordGeneratorManager::checkPasswordSecurity("123 \xC3\xA9", false, false, true, false));

    const std::string upper = kPasswordUppercaseCharacters, lower = kPasswordLowercaseCharacters;
    const std::string digits = kPasswordNumericCharacters, symbols = kPasswordSymbolCharacters;
    struct Case {
        const char* password;
        // One character brings in its whole class. The order is fixed as upper, lower, digits,
        // symbols, whatever the password's own order, and differs from alphabetWithLowerCase,
        // which puts lower case first.
        std::string alphabet;
    } cases[] = {
        {"a1", lower + digits},
        {"aB", upper + lower},
        {"Ba", upper + lower},
        {"\xC3\xA9\xC3\xA0 ", ""},
        {"x-y", lower},
        {"Z9(", upper + digits + symbols},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasswordGeneratorManager::deriveAlphabetFromPassword(c.password), c.alphabet) << c.password;
    }
}

TEST_F(PasswordGeneratorManagerTest, OptionsLiveInTheUserDefaults) {
    auto manager = PasswordGeneratorManager::sharedInstance();
    EXPECT_EQ(manager, PasswordGeneratorManager::sharedInstance());
    // A fresh installation: every class on, sixteen characters, which rate
    // "Excellent" (five, the shortest, would rate "Weak").
    EXPECT_TRUE(manager->currentPasswordGeneratorUppercase());
    EXPECT_TRUE(manager->currentPasswordGeneratorLowercase());
    EXPECT_TRUE(manager->currentPasswordGeneratorNumeric());
    EXPECT_TRUE(manager->currentPasswordGeneratorSymbol());
    EXPECT_EQ(manager->currentPasswordGeneratorNbChar(), 16);
    const std::string fresh = PasswordGeneratorManager::generatePassword();
    EXPECT_EQ(fresh.size(), 16u);
    // Sixteen characters with all four classes come to 99 bits, which is level 4.
    EXPECT_EQ(PasswordCheckerManager::securityLevelForPassword(fresh), 4);

    // Options never written stay on after the length changed.
    manager->setCurrentPasswordGeneratorNbChar(12);
    EXPECT_EQ(manager->currentPasswordGeneratorNbChar(), 12);
    EXPECT_TRUE(manager->currentPasswordGeneratorSymbol());
    EXPECT_EQ(defaults()->integerForKey(kPassGenNbCharKey), 12);

    // Numbers and numeric text are both read, and lengths under 5 are raised to 5. Empty text,
    // text that is no number and a missing value give the default of 16.
    struct Case {
        Value stored;
        long reads;
    } lengths[] = {{Value(3LL), 5},  {Value(std::string("3")), 5},   {Value(std::string("")), 16},
                   {Value(std::string("12")), 12}, {Value(std::string("x")), 16}, {Value(30LL), 30},
                   {Value(), 16}};
    for (const auto& c : lengths) {
        // Written past the manager, so the getter has to look at the defaults on each call instead
        // of keeping a copy.
        defaults()->setObject(c.stored, kPassGenNbCharKey);
        EXPECT_EQ(manager->currentPasswordGeneratorNbChar(), c.reads) << c.reads;
    }

    manager->setCurrentPasswordGeneratorSymbol(false);
    manager->setCurrentPasswordGeneratorUppercase(false);
    EXPECT_FALSE(defaults()->boolForKey(kPassGenSymbolKey));
    EXPECT_FALSE(manager->currentPasswordGeneratorUppercase());
    // A key that was never written reads as on, while a stored false, as set just above, stays
    // off.
    EXPECT_TRUE(manager->valueForKeyDefaultedWithYES("NeverWritten"));

    // The stored options make the next password.
    manager->setCurrentPasswordGeneratorNbChar(9);
    const std::string password = PasswordGeneratorManager::generatePassword();
    EXPECT_EQ(password.size(), 9u);
    EXPECT_TRUE(allOf(password, std::string(kPasswordLowercaseCharacters) + kPasswordNumericCharacters)) << password;
}

}  // namespace
}  // namespace kestrin::test
