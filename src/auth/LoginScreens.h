#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kestrin {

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
};

}  // namespace kestrin
