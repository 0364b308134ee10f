#pragma once

#include <optional>
#include <string>

namespace kestrin {

// The login methods a passcode is entered with, named by the storyboard
// identifier of their screen, and the stored type of the main passcode that
// every master key of the vault is derived with.
class PasswordTypes {
public:
    static constexpr const char* kFourDigit = "FourDigitController";
    static constexpr const char* kLongPassword = "LongPasswordController";
    static constexpr const char* kTriPin = "Dad-UveViewController";
    static constexpr const char* kPatternLock = "PatternLockController";
    // The retired rotary wheel; read back as kLongPassword.
    static constexpr const char* kWheel = "WheelController";

    // Standard user default holding the main passcode's type.
    static constexpr const char* kPasswordTypeKey = "PASSWORD_TYPE";

    // The type as the login screens know it: "WheelController" becomes
    // "LongPasswordController"; nothing stays nothing.
    static std::optional<std::string> normalized(const std::optional<std::string>& type);
    // The main passcode's stored type, normalized; nothing when none is set up.
    // Without the user default, the type kept beside the main key file while
    // that file exists (the default is then set back to it).
    static std::optional<std::string> mainPasswordType();
};

}  // namespace kestrin
