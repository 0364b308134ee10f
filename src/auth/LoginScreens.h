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
// login screen of each passcode type built so far ("FourDigitController"),
// the lock-out ("LoginLocked") and the auto-destruction ("AutoDestruction")
// overlays. Main thread.
class LoginScreens {
public:
    // Registers the storyboard's scenes (again, replacing earlier ones).
    static void registerStoryboard();
    // A new login screen for a stored passcode type ("WheelController" is
    // read as the long password); null for a type without a screen yet.
    static std::shared_ptr<LoginController> loginControllerForPasswordType(const std::optional<std::string>& passwordType);

    // Makes the login-type chooser of a set-up flow: `categoryMode` is the
    // mode of the flow that shows it, `delegate` hears the chosen type.
    using ChooseLoginTypeFactory = std::function<std::shared_ptr<platform::UIViewController>(
        int categoryMode, const std::shared_ptr<ChooseLoginTypeViewControllerDelegate>& delegate)>;
    // The chooser's screen registers its factory (null: none).
    static void setChooseLoginTypeFactory(ChooseLoginTypeFactory factory);
    // A new chooser; null while none is registered.
    static std::shared_ptr<platform::UIViewController> chooseLoginTypeController(
        int categoryMode, const std::shared_ptr<ChooseLoginTypeViewControllerDelegate>& delegate);
};

}  // namespace kestrin
