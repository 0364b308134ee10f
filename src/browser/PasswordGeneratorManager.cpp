/*
 * Generates passwords by drawing whole candidates and rejecting those that miss a chosen class,
 * and reads and writes the options behind them. The class strings serve three purposes: building
 * the alphabet, checking a candidate, and deriving the alphabet that the strength rating measures.
 * Option reads go to the user defaults each time and replace absent or unusable values with
 * defaults, so generation starts from a length of at least the minimum.
 */
#include "browser/PasswordGeneratorManager.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/NSUserDefaults.h"

namespace kestrin {

namespace {

bool containsAnyOf(const std::string& password, std::string_view characters) {
    return password.find_first_of(characters) != std::string::npos;
}

std::shared_ptr<platform::NSUserDefaults> defaults() { return platform::NSUserDefaults::standardUserDefaults(); }

}  // namespace

std::shared_ptr<PasswordGeneratorManager> PasswordGeneratorManager::sharedInstance() {
    // The language initialises a local static once, even when several threads arrive together.
    static const auto instance = std::make_shared<PasswordGeneratorManager>();
    return instance;
}

std::string PasswordGeneratorManager::generatePassword() {
    const auto manager = sharedInstance();
    // The flags are four adjacent booleans, so swapping two would compile unnoticed; lower case
    // comes before upper case.
    return generatePasswordWithNChar(manager->currentPasswordGeneratorNbChar(),
                                     manager->currentPasswordGeneratorLowercase(),
                                     manager->currentPasswordGeneratorUppercase(),
                                     manager->currentPasswordGeneratorNumeric(), manager->currentPasswordGeneratorSymbol());
}

std::string PasswordGeneratorManager::generatePasswordWithNChar(long length, bool lowerCase, bool upperCase,
                                                                bool numeric, bool symbol) {
    // Besides refusing short passwords, this guarantees that the loop below can end: three
    // characters could never contain four chosen classes.
    if (length < kMinimumLength) return {};
    const std::string alphabet = alphabetWithLowerCase(lowerCase, upperCase, numeric, symbol);
    std::string password;
    // Each try is independent; one that lacks a chosen class is thrown away.
    // The length is at least the number of classes, so a try always can pass.
    do {
        // The whole candidate is redrawn rather than patched, which keeps every passing password
        // equally likely. With all 74 characters and a length of 16, about one try in ten lacks a
        // digit: (64/74)^16 is roughly 0.1.
        password.clear();
        for (long i = 0; i < length; ++i) {
            // The system's cryptographic source, drawn without the bias of a plain remainder.
            password += alphabet[arc4random_uniform(static_cast<uint32_t>(alphabet.size()))];
        }
    } while (!checkPasswordSecurity(password, lowerCase, upperCase, numeric, symbol));
    return password;
}

std::string PasswordGeneratorManager::alphabetWithLowerCase(bool lowerCase, bool upperCase, bool numeric,
                                                            bool symbol) {
    std::string alphabet;
    if (lowerCase) alphabet += kPasswordLowercaseCharacters;
    if (upperCase) alphabet += kPasswordUppercaseCharacters;
    if (numeric) alphabet += kPasswordNumericCharacters;
    if (symbol) alphabet += kPasswordSymbolCharacters;
    return alphabet.empty() ? std::string("?") : alphabet;
}

bool PasswordGeneratorManager::checkPasswordSecurity(const std::string& password, bool lowerCase, bool upperCase,
                                                     bool numeric, bool symbol) {
    if (upperCase && !containsAnyOf(password, kPasswordUppercaseCharacters)) return false;
    if (lowerCase && !containsAnyOf(password, kPasswordLowercaseCharacters)) return false;
    if (numeric && !containsAnyOf(password, kPasswordNumericCharacters)) return false;
    if (symbol && !containsAnyOf(password, kPasswordSymbolCharacters)) return false;
    return true;
}

// One character is enough to bring in its whole class: "abc1" gives 26 + 10 = 36 characters.
// Characters outside the four classes add nothing, so "é" alone gives "".
std::string PasswordGeneratorManager::deriveAlphabetFromPassword(const std::string& password) {
    std::string alphabet;
    for (const char* characters : {kPasswordUppercaseCharacters, kPasswordLowercaseCharacters,
                                   kPasswordNumericCharacters, kPasswordSymbolCharacters}) {
        if (containsAnyOf(password, characters)) alphabet += characters;
    }
    return alphabet;
}

bool PasswordGeneratorManager::currentPasswordGeneratorUppercase() const {
    return valueForKeyDefaultedWithYES(kPassGenUppercaseKey);
}
void PasswordGeneratorManager::setCurrentPasswordGeneratorUppercase(bool on) {
    defaults()->setBool(on, kPassGenUppercaseKey);
}
bool PasswordGeneratorManager::currentPasswordGeneratorLowercase() const {
    return valueForKeyDefaultedWithYES(kPassGenLowercaseKey);
}
void PasswordGeneratorManager::setCurrentPasswordGeneratorLowercase(bool on) {
    defaults()->setBool(on, kPassGenLowercaseKey);
}
bool PasswordGeneratorManager::currentPasswordGeneratorNumeric() const {
    return valueForKeyDefaultedWithYES(kPassGenNumericKey);
}
void PasswordGeneratorManager::setCurrentPasswordGeneratorNumeric(bool on) {
    defaults()->setBool(on, kPassGenNumericKey);
}
bool PasswordGeneratorManager::currentPasswordGeneratorSymbol() const {
    return valueForKeyDefaultedWithYES(kPassGenSymbolKey);
}
void PasswordGeneratorManager::setCurrentPasswordGeneratorSymbol(bool on) {
    defaults()->setBool(on, kPassGenSymbolKey);
}

long PasswordGeneratorManager::currentPasswordGeneratorNbChar() const {
    const platform::Value stored = defaults()->objectForKey(kPassGenNbCharKey);
    // A length may be stored as text. "20" reads as 20, "3" is raised to 5, and "abc" or "" gives
    // 16.
    if (const auto* text = stored.string()) {
        // Text that does not start with a number was never a chosen length.
        char* end = nullptr;
        const long long length = std::strtoll(text->c_str(), &end, 10);
        // strtoll leaves end at the start when it converted nothing, which tells such text apart
        // from a real "0"; the latter is raised to the minimum.
        if (end == text->c_str()) return kDefaultLength;
        return std::max<long>(kMinimumLength, static_cast<long>(length));
    }
    // An absent key has type Null and so takes the default here, before the minimum could turn it
    // into 5.
    if (stored.type() != platform::Value::Type::Integer && stored.type() != platform::Value::Type::Real)
        return kDefaultLength;
    return std::max<long>(kMinimumLength, static_cast<long>(defaults()->integerForKey(kPassGenNbCharKey)));
}

void PasswordGeneratorManager::setCurrentPasswordGeneratorNbChar(long length) {
    // The length is stored as given; a value below the minimum is raised only when it is read
    // back.
    defaults()->setInteger(length, kPassGenNbCharKey);
}

bool PasswordGeneratorManager::valueForKeyDefaultedWithYES(const std::string& key) const {
    // The type is checked first because a boolean result alone cannot tell an absent key from a
    // stored false.
    if (defaults()->objectForKey(key).type() == platform::Value::Type::Null) return true;
    return defaults()->boolForKey(key);
}

}  // namespace kestrin
