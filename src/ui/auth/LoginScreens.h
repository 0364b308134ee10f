#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class UIViewController;
}

namespace kestrin {

class ChooseLoginTypeViewControllerDelegate;
class LoginController;

// The storyboard "LoginControllersStoryboard" of the unlock screens: the
// login screen of each passcode type ("FourDigitController",
// "LongPasswordController", "PatternLockController"; the TriPin screens
// "Dad-UveViewController" and "TripinSetupController" are registered by
// TriPinScreens), the login-type chooser ("ChooseLoginType"), the lock-out
// ("LoginLocked") and the auto-destruction ("AutoDestruction") overlays.
// Main thread.
class LoginScreens {
public:
    // Registers the storyboard's scenes (again, replacing earlier ones).
    static void registerStoryboard();
    // A new login screen for a stored passcode type; "WheelController" and
    // any unknown type get the long password screen; null for no type.
    static std::shared_ptr<LoginController> loginControllerForPasswordType(const std::optional<std::string>& passwordType);

    // Makes the login-type chooser of a set-up flow: `categoryMode` is the
    // mode of the flow that shows it, `delegate` hears the chosen type.
    using ChooseLoginTypeFactory = std::function<std::shared_ptr<platform::UIViewController>(
        int categoryMode, const std::shared_ptr<ChooseLoginTypeViewControllerDelegate>& delegate)>;
    // Replaces the chooser by another screen (tests); null restores the chooser.
    static void setChooseLoginTypeFactory(ChooseLoginTypeFactory factory);
    // A new chooser, or the replacement's screen.
    static std::shared_ptr<platform::UIViewController> chooseLoginTypeController(
        int categoryMode, const std::shared_ptr<ChooseLoginTypeViewControllerDelegate>& delegate);
};

}  // namespace kestrin
