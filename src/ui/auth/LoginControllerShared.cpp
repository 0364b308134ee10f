// The part of the unlock screens' common base that the app and the action
// extension build alike: the header texts, the dark mode, the entered code,
// the reset and the opening and closing of the screen, the fingerprint button.
// Each build adds its own code check, wrong-code handling and lock-out (see
// ui/auth/LoginController.cpp and ui/extension/LoginController.cpp).
#include "ui/auth/LoginController.h"

#include "auth/TouchIDManager.h"
#include "crypto/PasswordTypes.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/uikit/UIView.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/LoginScreenParts.h"

namespace kestrin {
namespace {

// Zeroes the characters before clear(), which only sets the length to zero and would leave the
// code readable in the string's buffer. It reaches this one string: each copy of a code has to be
// wiped by its own holder.
void wipeEnteredCode(std::string& text) {
    secureZero(text.data(), text.size());
    text.clear();
}

}  // namespace

// Needs a controller already owned by a shared_ptr, so it can't be used from the constructor. The
// delayed blocks below hold this weak pointer so that they don't keep a dismissed screen alive.
std::weak_ptr<LoginController> LoginController::weakSelf() {
    return std::static_pointer_cast<LoginController>(shared_from_this());
}

platform::UIColor LoginController::colorForDarkMode() const {
    // The default tint is fetched at the first read and then kept; a colour set earlier by the
    // host is returned instead.
    if (!colorForDarkMode_) colorForDarkMode_ = AuthColors::mainTintForLightBackground();
    return *colorForDarkMode_;
}

void LoginController::viewDidAppear(bool) { refreshTouchIDButton(); }

void LoginController::applyDarkMode() {
    if (cancelButton_) cancelButton_->setTitleColor(platform::UIColor::blackColor(), platform::UIControlStateNormal);
    if (loginControllerLabel_) loginControllerLabel_->setTextColor(platform::UIColor::blackColor());
}

std::optional<std::string> LoginController::matchingPasswordType() const {
    switch (passwordType_) {
        case 0: return std::string(PasswordTypes::kFourDigit);
        case 1: return std::string(PasswordTypes::kLongPassword);
        case 2: return std::string(PasswordTypes::kTriPin);
        case 3: return std::string(PasswordTypes::kPatternLock);
        default: return std::nullopt;
    }
}

std::string LoginController::initialHeaderText() const {
    // The first workflow takes precedence over the mode: Setup gives "Set up your password" during
    // it and "Enter your new passcode" outside it.
    if (mode_ == Setup && !isForFirstWorkflow_) return platform::NSLocalizedString("Enter your new passcode");
    return platform::NSLocalizedString(isForFirstWorkflow_ ? "Set up your password" : "Enter your passcode");
}

std::string LoginController::headerTextForPasswordConfirmation() const {
    return platform::NSLocalizedString("Confirm your passcode");
}

void LoginController::setHeaderText(const std::string& text) {
    if (loginControllerLabel_) loginControllerLabel_->setText(text);
}

void LoginController::clearPassword() { wipeEnteredCode(password_); }

void LoginController::clearConfirmedPassword() { wipeEnteredCode(confirmedPassword_); }

// Compares the two entries of a new code. With "1234" and then "1243", the subclass first shows
// its failure, then the reset wipes both entries and entry starts over from the first one.
void LoginController::passwordWasConfirmed() {
    if (password_ != confirmedPassword_) {
        enteredPasswordIsWrong();
        resetLoginController();
        isOpening_ = false;
        return;
    }
    // The host gets a reference to this copy, not to the member, so a host that resets the screen
    // during the call doesn't empty the string it is reading. The copy is wiped as well as both
    // entries.
    std::string code = password_;
    if (auto d = delegate()) d->userDidSetupPassword(code);
    wipeEnteredCode(code);
    clearPassword();
    clearConfirmedPassword();
}

void LoginController::resetLoginController() {
    clearPassword();
    clearConfirmedPassword();
    // Makes codeBeingEntered() refer to the first entry again.
    isConfirmation_ = false;
    hasToBeOpened_ = false;
    isOpening_ = false;
    refreshTouchIDButton();
    if (cancelButton_) {
        // Cancel is offered for DeviceKey and Setup outside the settings: Setup with isInSettings_
        // on hides it, and so does Unlock in either case.
        const bool shown = (mode_ == DeviceKey || mode_ == Setup) && !isInSettings_;
        cancelButton_->setHidden(!shown);
    }
    setHeaderText(initialHeaderText());
}

void LoginController::openLoginControllerWithCompletion(std::function<void()> completion) {
    openLoginControllerAnimated(true, std::move(completion));
}

void LoginController::closeLoginController() { closeLoginControllerAnimated(true); }

// The base moves no view and drops the completion uncalled; a subclass with an opening of its own
// overrides this.
void LoginController::openLoginControllerAnimated(bool, std::function<void()>) {}

void LoginController::closeLoginControllerAnimated(bool) {}

void LoginController::runUIUpdateBlock(const std::function<void()>& block, bool animated,
                                       std::function<void()> completion) {
    if (!animated) {
        if (block) block();
        if (completion) completion();
        return;
    }
    // The animation's finished flag is ignored, so the completion also runs after an interrupted
    // animation.
    platform::UIView::animateWithDurationUsingSpring(0.5, 0, 1.0, 0.5, 0, block, [completion](bool) {
        if (completion) completion();
    });
}

void LoginController::openLoginWithAnimation(const std::function<void()>& block, bool animated,
                                             std::function<void()> completion) {
    auto weak = weakSelf();
    // The state is updated before the delegate hears of the opening, so a host that queries the
    // screen from that call sees it opened. The caller's completion comes last, and is skipped if
    // the screen was released meanwhile.
    runUIUpdateBlock(block, animated, [weak, completion] {
        auto self = weak.lock();
        if (!self) return;
        self->isOpening_ = false;
        self->hasToBeOpened_ = true;
        if (auto d = self->delegate()) d->loginControllerDidOpen();
        self->refreshTouchIDButton();
        if (completion) completion();
    });
}

void LoginController::refreshTouchIDButton() {
    if (touchIDButton_) touchIDButton_->setHidden(!isTouchIDAvailableForDisplay());
}

void LoginController::touchIDDidProvidePassword(const std::string& password) {
    password_ = password;
    // An empty string means that no code was provided: the keypad is given back and no try is
    // counted here. A code that was provided takes the same check as a typed one.
    if (password_.empty()) {
        enableKeyPad();
        return;
    }
    passwordWasCompletelyEntered();
}

void LoginController::cancelButtonPressed() {
    if (auto d = delegate()) d->userDidCancelPasswordSetup();
}

void LoginController::disableKeyPad() {
    if (auto keypad = keypadView()) keypad->setUserInteractionEnabled(false);
}

void LoginController::enableKeyPad() {
    if (auto keypad = keypadView()) keypad->setUserInteractionEnabled(true);
}

void LoginController::shakeKeypadForWrongCode(std::vector<std::shared_ptr<platform::UIView>> shaken) {
    LoginScreenParts::shake(shaken);
    disableKeyPad();
    auto weak = weakSelf();
    // The block owns the list of views, so they still exist when their shake is removed.
    platform::DispatchQueue::main()->after(LoginScreenParts::kShakeDuration, [weak, shaken = std::move(shaken)] {
        auto self = weak.lock();
        if (!self) return;
        LoginScreenParts::removeShake(shaken);
        // Goes through the virtual setter, not the field, so that the wrong-attempt rules run: a
        // count of 2 becomes 3 and reaches kWrongCodeLimit. This happens before the keypad takes
        // touches again, so no new digit can come in between.
        self->setTriesCount(self->triesCount() + 1);
        self->enableKeyPad();
    });
}

}  // namespace kestrin
