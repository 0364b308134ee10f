#pragma once

#include <memory>
#include <string>

namespace kestrin {

// The four character classes of generated passwords, exactly in this order of
// characters; the strength levels count the same classes.
inline constexpr const char* kPasswordUppercaseCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr const char* kPasswordLowercaseCharacters = "abcdefghijklmnopqrstuvwxyz";
inline constexpr const char* kPasswordNumericCharacters = "0123456789";
inline constexpr const char* kPasswordSymbolCharacters = "!@#$%*[];?()";

// The user defaults that keep the generator's options: one boolean per class
// (absent reads as on) and the number of characters.
inline constexpr const char* kPassGenUppercaseKey = "PassGen0";
inline constexpr const char* kPassGenLowercaseKey = "PassGen1";
inline constexpr const char* kPassGenNumericKey = "PassGen2";
inline constexpr const char* kPassGenSymbolKey = "PassGen3";
inline constexpr const char* kPassGenNbCharKey = "PassGenNbChar";

// Makes random passwords from up to four character classes and keeps the
// user's options in the standard user defaults (nothing is held in memory: a
// changed option takes effect at the next generation). Generated passwords are
// never logged. The class operations keep no state and may run on any thread;
// the options are read and written on the main thread by the screens.
class PasswordGeneratorManager {
public:
    // The shortest password made, and what a smaller stored length reads as.
    static constexpr long kMinimumLength = 5;
    // What a length never chosen (absent, empty or not a number) reads as: a
    // password of every class at this length rates "Excellent", where one at
    // the minimum length would rate "Weak".
    static constexpr long kDefaultLength = 16;

    // The one manager, made on first use (safely against concurrent first use).
    static std::shared_ptr<PasswordGeneratorManager> sharedInstance();

    // A password made with the stored options.
    static std::string generatePassword();
    // `length` characters drawn uniformly from the alphabet of the chosen
    // classes, redrawn until every chosen class occurs; "" for a length below
    // the minimum. With no class chosen every character is "?".
    static std::string generatePasswordWithNChar(long length, bool lowerCase, bool upperCase, bool numeric,
                                                 bool symbol);
    // The chosen classes joined in the order lower, upper, digits, symbols; "?" when none is.
    static std::string alphabetWithLowerCase(bool lowerCase, bool upperCase, bool numeric, bool symbol);
    // Whether every chosen class occurs in the password (true when none is chosen).
    static bool checkPasswordSecurity(const std::string& password, bool lowerCase, bool upperCase, bool numeric,
                                      bool symbol);
    // The classes that occur in the password, whole, in the order upper, lower,
    // digits, symbols; "" when none does.
    static std::string deriveAlphabetFromPassword(const std::string& password);

    bool currentPasswordGeneratorUppercase() const;
    void setCurrentPasswordGeneratorUppercase(bool on);
    bool currentPasswordGeneratorLowercase() const;
    void setCurrentPasswordGeneratorLowercase(bool on);
    bool currentPasswordGeneratorNumeric() const;
    void setCurrentPasswordGeneratorNumeric(bool on);
    bool currentPasswordGeneratorSymbol() const;
    void setCurrentPasswordGeneratorSymbol(bool on);
    // The stored length; the default when absent, empty or not a number, the
    // minimum when smaller than it.
    long currentPasswordGeneratorNbChar() const;
    void setCurrentPasswordGeneratorNbChar(long length);
    // The boolean stored under the key; true when the key is absent.
    bool valueForKeyDefaultedWithYES(const std::string& key) const;
};

}  // namespace kestrin
