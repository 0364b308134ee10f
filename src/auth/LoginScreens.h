#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kestrin {

class LoginController;

// The storyboard "LoginControllersStoryboard" of the unlock screens: the
// login screen of each passcode type ("FourDigitController",
// "LongPasswordController", "PatternLockController", "Dad-UveViewController"),
// the TriPin part-choice overlay ("TripinSetupController"), the login-type
// chooser ("ChooseLoginType"), the lock-out ("LoginLocked") and the
// auto-destruction ("AutoDestruction") overlays. Main thread.
class LoginScreens {
public:
    // Registers the storyboard's scenes (again, replacing earlier ones).
    static void registerStoryboard();
    // A new login screen for a stored passcode type; "WheelController" and
    // any unknown type get the long password screen; null for no type.
    static std::shared_ptr<LoginController> loginControllerForPasswordType(const std::optional<std::string>& passwordType);
};

}  // namespace kestrin
