#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UITextFieldDelegate.h"
#include "ui/auth/LoginController.h"

namespace kestrin {

class LoginPasswordField;

// The long password login screen: one secure field, kept focused while the
// screen is in use, and a done button enabled while the field holds text.
// The passcode is the text exactly as typed (blanks kept, nothing trimmed);
// only a new passcode may not be empty. A wrong code shakes the field, its
// border and the button, empties the field and keeps the keyboard up (down
// from the third wrong try on). Main thread.
class LoginLongPasswordViewController : public LoginController, public platform::UITextFieldDelegate {
public:
    static constexpr double kShakeDuration = 0.5;
    static constexpr double kHandOverDelay = 0.1;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setTriesCount(int count) override;
    void resetLoginController() override;
    void openLoginControllerAnimated(bool animated, std::function<void()> completion) override;
    void closeLoginControllerAnimated(bool animated) override;
    void cancelPressed();

    // The done button: submits the field's text.
    void passwordValidated();
    void passwordDidChange();
    void goToPasswordConfirmation();
    void displayEmptyPasswordAlert();
    // The field's shake ended: the try is counted and the field enabled.
    void animationDidStop(bool finished);

    bool textFieldShouldEndEditing(platform::UITextField&) override { return keyboardCanBeDismissed_; }
    bool textFieldShouldReturn(platform::UITextField&) override;

    std::shared_ptr<LoginPasswordField> passwordField() const { return passwordField_; }
    std::shared_ptr<platform::UIButton> doneButton() const { return doneButton_; }
    bool keyboardCanBeDismissed() const { return keyboardCanBeDismissed_; }

protected:
    void enteredPasswordIsWrong() override;
    void passwordWasCompletelyEnteredWithSucess(bool success) override;
    void disableKeyPad() override;
    void enableKeyPad() override;
    void applyDarkMode() override;

private:
    void initPasswordFieldBorder();
    void clearField();
    void dismissKeyboard();
    void after(double seconds, std::function<void(LoginLongPasswordViewController&)> work);

    std::shared_ptr<LoginPasswordField> passwordField_;
    std::shared_ptr<platform::UIView> textfieldBorderContainerView_;
    std::shared_ptr<platform::UIView> notVibrantBorderContainerView_;
    std::shared_ptr<platform::UIView> textfieldBorderView_;
    std::shared_ptr<platform::UIButton> doneButton_;
    bool keyboardCanBeDismissed_ = false;
};

}  // namespace kestrin
