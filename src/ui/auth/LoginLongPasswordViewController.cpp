/*
 * Takes a passcode of any length from a text field and passes it to the step its mode calls for.
 * The Done button and the return key both lead to passwordValidated, which copies the field's text
 * into the string behind codeBeingEntered() and branches on the mode. A wrong passcode leads
 * through a shake to a delayed animationDidStop, which counts the try and gives the field back.
 * keyboardCanBeDismissed_ is raised ahead of each resignFirstResponder call, so a new place that
 * puts the keyboard away should do the same.
 */
#include "ui/auth/LoginLongPasswordViewController.h"

#include <algorithm>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/media/AudioServices.h"
#include "platform/uikit/CAKeyframeAnimation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "ui/auth/AuthAlerts.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/LoginPasswordField.h"
#include "ui/auth/LoginScreenParts.h"

namespace kestrin {
namespace {

using platform::CGRectMake;

constexpr double kFieldTop = 150;
constexpr double kFieldHeight = 44;
constexpr double kDoneWidth = 64;

}  // namespace

// Holds the controller weakly while waiting: if it is destroyed before the time is up, `work` is
// dropped.
void LoginLongPasswordViewController::after(double seconds,
                                            std::function<void(LoginLongPasswordViewController&)> work) {
    std::weak_ptr<LoginLongPasswordViewController> weak =
        std::static_pointer_cast<LoginLongPasswordViewController>(platform::UIViewController::shared_from_this());
    platform::DispatchQueue::main()->after(seconds, [weak, work = std::move(work)] {
        if (auto self = weak.lock()) work(*self);
    });
}

// Views and border come first, then the base class's viewDidLoad, and the keyboard is asked for at
// the very end, when the field is complete.
void LoginLongPasswordViewController::viewDidLoad() {
    setPasswordType(1);
    keyboardCanBeDismissed_ = false;
    auto root = view();
    const double width = root->bounds().size.width;
    root->setBackgroundColor(isDarkMode() ? AuthColors::lightBackground() : AuthColors::doorBackground());
    auto self = std::static_pointer_cast<LoginLongPasswordViewController>(platform::UIViewController::shared_from_this());
    std::weak_ptr<LoginLongPasswordViewController> weak = self;

    cancelButton_ = LoginScreenParts::makeCancelButton([weak] {
        if (auto s = weak.lock()) s->cancelPressed();
    });
    root->addSubview(cancelButton_);
    loginControllerLabel_ = LoginScreenParts::makeHeaderLabel(width);
    root->addSubview(loginControllerLabel_);

    // In a view 320 wide this is 320 - 40 - 64 - 8 = 208. The border then runs from 20 to 228, the
    // text from 30 to 222, and Done from 236 to 300, which leaves a gap of 8 before it and a
    // margin of 20 after it.
    const double fieldWidth = width - 40 - kDoneWidth - 8;
    textfieldBorderContainerView_ = std::make_shared<platform::UIView>(CGRectMake(14, kFieldTop, fieldWidth + 12, kFieldHeight));
    // Two holders with the same frame; initPasswordFieldBorder puts the border into one of them,
    // depending on dark mode.
    notVibrantBorderContainerView_ = std::make_shared<platform::UIView>(textfieldBorderContainerView_->frame());
    for (const auto& holder : {textfieldBorderContainerView_, notVibrantBorderContainerView_}) {
        // The holders only carry the border, so touches are to pass through them.
        holder->setUserInteractionEnabled(false);
        root->addSubview(holder);
    }
    // The text starts clear of the border drawn around the field.
    passwordField_ = std::make_shared<LoginPasswordField>(CGRectMake(30, kFieldTop, fieldWidth - 16, kFieldHeight));
    passwordField_->setFont(platform::UIFont::systemFontOfSize(20));
    passwordField_->setTextColor(platform::UIColor::whiteColor());
    passwordField_->setPlaceholder(std::string("Password"));
    passwordField_->setDelegate(std::static_pointer_cast<platform::UITextFieldDelegate>(self));
    passwordField_->addTarget(nullptr, "passwordDidChange:", [weak](platform::UIControl&) {
        if (auto s = weak.lock()) s->passwordDidChange();
    }, platform::UIControlEventEditingChanged);
    root->addSubview(passwordField_);

    doneButton_ = LoginScreenParts::makeTextButton(
        "Done", CGRectMake(width - 20 - kDoneWidth, kFieldTop, kDoneWidth, kFieldHeight), "passwordValidated:", [weak] {
            if (auto s = weak.lock()) s->passwordValidated();
        });
    root->addSubview(doneButton_);

    touchIDButton_ = LoginScreenParts::makeTextButton(
        "Touch ID", CGRectMake((width - 120) / 2, kFieldTop + kFieldHeight + 24, 120, 36), "touchIDButtonPressed:", [weak] {
            if (auto s = weak.lock()) s->touchIDButtonPressed();
        });
    root->addSubview(touchIDButton_);

    initPasswordFieldBorder();
    // The field starts empty, and passwordDidChange enables the button with the first character.
    doneButton_->setEnabled(false);
    LoginController::viewDidLoad();
    passwordField_->becomeFirstResponder();
}

// Places the border in the holder's own coordinates: x = 6 and 12 narrower, so 208 of the holder's
// 220 points. Both holders must exist, and the dark mode setting is read once, here.
void LoginLongPasswordViewController::initPasswordFieldBorder() {
    const platform::CGRect container = textfieldBorderContainerView_->frame();
    textfieldBorderView_ = std::make_shared<platform::UIView>(CGRectMake(6, 0, container.size.width - 12, container.size.height));
    textfieldBorderView_->layer()->borderWidth = 1;
    textfieldBorderView_->layer()->borderColor = isDarkMode() ? colorForDarkMode() : platform::UIColor::whiteColor();
    textfieldBorderView_->layer()->cornerRadius = 4;
    (isDarkMode() ? notVibrantBorderContainerView_ : textfieldBorderContainerView_)->addSubview(textfieldBorderView_);
}

void LoginLongPasswordViewController::passwordDidChange() {
    doneButton_->setEnabled(!passwordField_->text().empty());
    // Called at each edit that leaves text in the field, not just at the first character.
    if (!passwordField_->text().empty()) codeEntryBegan();
}

void LoginLongPasswordViewController::clearField() {
    passwordField_->setText("");
    // Setting the text from code doesn't send the editing-changed event, so the Done button has to
    // be brought up to date by hand.
    passwordDidChange();
}

bool LoginLongPasswordViewController::textFieldShouldReturn(platform::UITextField&) {
    // In Setup the return key works on an empty field too, which is how the alert about an empty
    // password is reached. In the other modes it does nothing until Done is enabled.
    if (doneButton_->isEnabled() || mode() == Setup) passwordValidated();
    return false;
}

void LoginLongPasswordViewController::passwordValidated() {
    // The text exactly as typed: blanks are part of a passcode.
    codeBeingEntered() = passwordField_->text();
    switch (mode()) {
        case Setup:
            // Tested first, so the comparison with the real passcode and the check for an empty
            // one apply to the first entry only.
            if (isConfirmation()) {
                passwordWasConfirmed();
            } else if (isFake() && isEnteredPasswordRealPassword()) {
                displayPasswordAlreadyInUseAlert();
                resetLoginController();
            } else if (password().empty()) {
                displayEmptyPasswordAlert();
            } else {
                goToPasswordConfirmation();
            }
            break;
        case Collect:
            view()->endEditing(true);
            // The keyboard is told to close first, and the delegate gets the passcode after
            // kHandOverDelay. It receives a copy, which a reset during the call can't change.
            after(kHandOverDelay, [](LoginLongPasswordViewController& self) {
                const std::string code = self.password();
                if (auto d = self.delegate()) d->userDidEnterPassword(code);
            });
            break;
        default:
            // Blocks the field before the check, so the text can't be edited meanwhile. After a
            // wrong passcode animationDidStop unblocks it.
            disableKeyPad();
            passwordWasCompletelyEntered();
            break;
    }
}

// Changes neither the field nor the confirmation state, so the user carries on with the first
// entry.
void LoginLongPasswordViewController::displayEmptyPasswordAlert() {
    AuthAlerts::showAlert(std::static_pointer_cast<platform::UIViewController>(shared_from_this()),
                          std::string("Password can't be empty!"),
                          "With Kestrin your confidential data is safeguarded using the strongest encryption method "
                          "available today.  Reinforce this protection by carefully choosing a strong password.");
}

// Clearing the field doesn't lose the first passcode: passwordValidated has already copied it, and
// clearField touches only the field and the Done button.
void LoginLongPasswordViewController::goToPasswordConfirmation() {
    setIsConfirmation(true);
    setHeaderText(headerTextForPasswordConfirmation());
    clearField();
}

// The field is emptied while the views shake, but the try isn't counted until animationDidStop.
// That is called by the delay, not by the animation, so kShakeDuration has to cover the shake.
void LoginLongPasswordViewController::enteredPasswordIsWrong() {
    LoginScreenParts::shake({passwordField_, textfieldBorderView_, doneButton_});
    keyboardCanBeDismissed_ = false;
    clearField();
    after(kShakeDuration, [](LoginLongPasswordViewController& self) { self.animationDidStop(true); });
}

void LoginLongPasswordViewController::animationDidStop(bool) {
    LoginScreenParts::removeShake({passwordField_, textfieldBorderView_, doneButton_});
    // Counted before the test below, so that an overlay put up because of this try is taken into
    // account. Both branches accept input again; only enableKeyPad() also brings the keyboard up.
    setTriesCount(triesCount() + 1);
    // Under a lock-out the keyboard stays down.
    if (loginLockedViewController() || loginAutoDestructionViewController()) passwordField_->setUserInteractionEnabled(true);
    else enableKeyPad();
}

void LoginLongPasswordViewController::dismissKeyboard() {
    // Raised only for this one call, then lowered again while the screen stays in use.
    keyboardCanBeDismissed_ = true;
    passwordField_->resignFirstResponder();
    keyboardCanBeDismissed_ = false;
}

void LoginLongPasswordViewController::setTriesCount(int count) {
    // From a count of 3 on, the keyboard is put away before the base class handles the new count;
    // at 1 or 2 it stays up. The field may not exist yet if the count is set before the view
    // loads.
    if (count > 2 && passwordField_) dismissKeyboard();
    LoginController::setTriesCount(count);
    if (mode() == Unlock || mode() == Category) setHeaderText(headerTextForCurrentTriesCount());
}

void LoginLongPasswordViewController::passwordWasCompletelyEnteredWithSucess(bool success) {
    // A failure leaves the flag as it is, since the user will type again.
    if (success) keyboardCanBeDismissed_ = true;
}

// Makes the field editable before asking for the keyboard, as a field with interaction switched
// off should not take the focus. Does nothing before the view is loaded.
void LoginLongPasswordViewController::enableKeyPad() {
    if (!passwordField_) return;
    passwordField_->setUserInteractionEnabled(true);
    passwordField_->becomeFirstResponder();
}

void LoginLongPasswordViewController::disableKeyPad() {
    if (passwordField_) passwordField_->setUserInteractionEnabled(false);
}

void LoginLongPasswordViewController::resetLoginController() {
    // The base class can be reset before the view loads; the field is cleared only once it exists.
    LoginController::resetLoginController();
    if (passwordField_) clearField();
}

void LoginLongPasswordViewController::viewDidAppear(bool animated) {
    // A field blocked by disableKeyPad() is left without the keyboard.
    LoginController::viewDidAppear(animated);
    // The keyboard comes up once the field is on screen.
    if (passwordField_->isUserInteractionEnabled()) passwordField_->becomeFirstResponder();
}

void LoginLongPasswordViewController::viewWillDisappear(bool animated) {
    LoginController::viewWillDisappear(animated);
    // Stays raised after this, unlike in dismissKeyboard, because the screen is going away.
    keyboardCanBeDismissed_ = true;
    view()->endEditing(true);
}

void LoginLongPasswordViewController::cancelPressed() {
    keyboardCanBeDismissed_ = true;
    // The typed text is removed before the screen is left, so it isn't there if the screen comes
    // back.
    clearField();
    passwordField_->resignFirstResponder();
    cancelButtonPressed();
}

void LoginLongPasswordViewController::applyDarkMode() {
    LoginController::applyDarkMode();
    if (cancelButton_) cancelButton_->setTitleColor(colorForDarkMode(), platform::UIControlStateNormal);
    if (doneButton_) doneButton_->setTitleColor(colorForDarkMode(), platform::UIControlStateNormal);
    if (touchIDButton_) touchIDButton_->setTitleColor(platform::UIColor::blackColor(), platform::UIControlStateNormal);
    if (passwordField_) passwordField_->setTextColor(platform::UIColor::blackColor());
}

void LoginLongPasswordViewController::openLoginControllerAnimated(bool animated, std::function<void()> completion) {
    keyboardCanBeDismissed_ = true;
    // Undoes disableKeyPad(), but also brings the keyboard up, which is why the field gives up the
    // focus right after. The flag is raised around both calls.
    enableKeyPad();
    passwordField_->resignFirstResponder();
    keyboardCanBeDismissed_ = false;
    const double m = LoginScreenParts::longerSideOfWindow(*view());
    auto header = loginControllerLabel_;
    auto touchID = touchIDButton_;
    auto border = textfieldBorderView_;
    auto field = passwordField_;
    auto done = doneButton_;
    // The block copies the distance and the view pointers, not the controller, because it names no
    // member.
    openLoginWithAnimation(
        [=] {
            const auto left = platform::CGAffineTransformMakeTranslation(-(m + header->bounds().size.width), 0);
            header->setTransform(left);
            touchID->setTransform(left);
            border->setTransform(platform::CGAffineTransformMakeTranslation(m + border->bounds().size.width, 0));
            field->setTransform(platform::CGAffineTransformMakeTranslation(m + field->bounds().size.width, 0));
            // Done starts to the right of the field and goes further. With a longer side of 568
            // and a field 192 wide, the field moves by 760 and Done by 952.
            done->setTransform(platform::CGAffineTransformMakeTranslation(m + 2 * field->bounds().size.width, 0));
        },
        animated, [completion] {
            // Nothing to enable here, unlike on the digit screen: the field was unblocked before
            // the animation.
            if (completion) completion();
        });
}

void LoginLongPasswordViewController::closeLoginControllerAnimated(bool animated) {
    // The same five views that openLoginControllerAnimated moves; one added there has to be added
    // here too, or it would stay off screen.
    auto views = std::vector<std::shared_ptr<platform::UIView>>{touchIDButton_, loginControllerLabel_, textfieldBorderView_,
                                                                passwordField_, doneButton_};
    std::weak_ptr<LoginLongPasswordViewController> weak =
        std::static_pointer_cast<LoginLongPasswordViewController>(platform::UIViewController::shared_from_this());
    closeLoginWithAnimation(
        [views] { LoginScreenParts::moveBack(nullptr, views); },
        animated, [weak] {
            // The keyboard returns only after the views are back in place.
            if (auto self = weak.lock()) self->passwordField_->becomeFirstResponder();
        });
}

}  // namespace kestrin
