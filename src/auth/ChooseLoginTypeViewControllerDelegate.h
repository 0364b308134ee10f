#pragma once

#include <string>

namespace kestrin {

// Told which login type the user chose in the login-type chooser.
class ChooseLoginTypeViewControllerDelegate {
public:
    virtual ~ChooseLoginTypeViewControllerDelegate() = default;
    // The passcode type chosen, as the storyboard identifier of its login screen.
    virtual void loginTypeViewControllerDidChoosePasswordType(const std::string& passwordType) = 0;
};

}  // namespace kestrin
