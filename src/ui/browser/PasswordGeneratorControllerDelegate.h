#pragma once

#include <memory>
#include <string>

namespace kestrin {

class PasswordGeneratorController;

// What the generator screen tells its host (the password field's editor).
// The image argument of the first operation is always null.
class PasswordGeneratorControllerDelegate {
public:
    virtual ~PasswordGeneratorControllerDelegate() = default;
    // A new password is on show (told at every refresh).
    virtual void PasswordGeneratorPasswordDidChangeTo(PasswordGeneratorController& controller,
                                                      const std::string& password, const void* strenghImage) = 0;
    // The user chose the password on show; the host writes it into its field and closes the screen.
    virtual void passwordGeneratorDidChoosePassword(PasswordGeneratorController& controller,
                                                    const std::string& password) = 0;
    // The screen is going away (also right after a choice).
    virtual void PasswordGeneratorDismissWithoutChange(PasswordGeneratorController& controller) = 0;
};

}  // namespace kestrin
