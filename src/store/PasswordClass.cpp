/*
 * Creates the password slot objects and builds the list of login methods offered to the user.
 * Slots are made anew on each call, so two callers never share one through this class. The list is
 * assembled from one dictionary per method, whose "action" carries the passcode type.
 */
#include "store/PasswordClass.h"

#include "crypto/PasswordTypes.h"
#include "platform/foundation/NSBundle.h"
#include "store/PasswordClassCategory.h"
#include "store/PasswordClassFake.h"
#include "store/PasswordClassMain.h"

namespace kestrin {

// The header only declares the slot classes, so they have to be created here, where their full
// definitions are included.
std::shared_ptr<PasswordClassMain> PasswordClass::mainPassword() { return std::make_shared<PasswordClassMain>(); }

std::shared_ptr<PasswordClassCategory> PasswordClass::categoryPassword() {
    return std::make_shared<PasswordClassCategory>();
}

std::shared_ptr<PasswordClassFake> PasswordClass::fakePassword() { return std::make_shared<PasswordClassFake>(); }

platform::Value::Array PasswordClass::availablePasswordTypeWithoutCombinationWheel() {
    // The detail text is localised in here, while the description must arrive ready for display.
    // That is why three entries localise theirs and "DAD-UVE" passes through unchanged.
    auto entry = [](const char* icon, const std::string& description, const char* detail, const char* action,
                    int convenience, int security) {
        platform::Value value;
        value.set("icon", platform::Value(icon));
        value.set("description", platform::Value(description));
        value.set("detailDescription", platform::Value(platform::NSLocalizedString(detail)));
        value.set("action", platform::Value(action));
        value.set("convenience", platform::Value(convenience));
        value.set("security", platform::Value(security));
        return value;
    };
    // The two numbers are convenience, then security, and run from 1 to 3 here: the PIN has 3 and
    // 1, the password 1 and 3. The order of the entries is the order of the result.
    return {
        entry("LoginTypes_PIN", platform::NSLocalizedString("PIN"), "Enter a 4 digit PIN to unlock",
              PasswordTypes::kFourDigit, 3, 1),
        entry("LoginTypes_Password", platform::NSLocalizedString("Password"), "Enter a password to unlock",
              PasswordTypes::kLongPassword, 1, 3),
        entry("LoginTypes_Pattern", platform::NSLocalizedString("Pattern"), "Draw a visual pattern to unlock",
              PasswordTypes::kPatternLock, 2, 2),
        entry("LoginTypes_Tripin", "DAD-UVE", "The most secure PIN technology ever", PasswordTypes::kTriPin, 3, 2),
    };
}

}  // namespace kestrin
