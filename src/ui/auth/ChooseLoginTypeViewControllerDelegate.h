#pragma once

#include <string>

namespace kestrin {

// Told by the login-type chooser which login method the user picked.
class ChooseLoginTypeViewControllerDelegate {
public:
    virtual ~ChooseLoginTypeViewControllerDelegate() = default;
    // The storyboard identifier of the chosen screen, also the stored passcode type.
    virtual void loginTypeViewControllerDidChoosePasswordType(const std::string& passwordType) = 0;
};

}  // namespace kestrin
