// The extension's build of the unlock screens' common base. It opens the main
// vault only, through the code check the host sets (the app's shared file):
// no decoy code, no security questions, no break-in record, no badge, no
// auto-destruction and no new fingerprint prompt on a return to the
// foreground. Wrong codes are counted as soon as they are refused, in the
// extension's own sealed record, so neither a relaunch nor closing the
// extension during the failure feedback drops one; each third one in a row
// locks out for longer, and past the app's auto-destruction limit every code
// is refused, unchecked, until the app has been unlocked.
#include "ui/auth/LoginController.h"

#include "auth/TouchIDManager.h"
#include "crypto/PasswordTypes.h"
#include "crypto/SecureBytes.h"
#include "extension/ExtensionLockOut.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/media/AudioServices.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIView.h"
#include "settings/SettingsKeys.h"
#include "ui/auth/AuthAlerts.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/LoginLockedViewController.h"
#include "ui/auth/OverlayCover.h"

namespace kestrin {
namespace {

constexpr platform::SystemSoundID kKeyClickSound = 1104;

void wipe(std::string& text) {
    secureZero(text.data(), text.size());
    text.clear();
}

extension::ExtensionLockOut lockOut() { return extension::ExtensionLockOut::forThisDevice(); }

// The overlay's start value for a state: one more than the whole seconds
// left, so that it lifts once the lock-out is over; 0 for a refusal, which
// waits for the app's unlock.
std::optional<long> overlayStartValue(const extension::ExtensionLockOut::Status& status) {
    using Verdict = extension::ExtensionLockOut::Verdict;
    if (status.verdict == Verdict::Refused) return 0;
    if (status.verdict == Verdict::LockedOut) return status.remainingSeconds + 1;
    return std::nullopt;
}

}  // namespace

LoginController::LoginController() = default;

LoginController::~LoginController() {
    wipe(password_);
    wipe(confirmedPassword_);
    wipe(pendingWrongCode_);
}

void LoginController::viewDidLoad() {
    if (isDarkMode_) applyDarkMode();
    auto weak = weakSelf();
    observers_.push_back(platform::NSNotificationCenter::defaultCenter().addObserverForName(
        TouchIDManager::kPasswordRemovedNotification, nullptr, [weak](const platform::NSNotification&) {
            if (auto self = weak.lock()) self->refreshTouchIDButton();
        }));
    resetLoginController();
    restorePersistedState();
}

void LoginController::restorePersistedState() {
    const extension::ExtensionLockOut::Status status = lockOut().status();
    triesCount_ = status.triesSinceLockOut;
    if (auto start = overlayStartValue(status)) showLockOut(*start);
}

// The extension's own defaults, which the app never writes: silent keys.
void LoginController::playTick() const {
    if (platform::NSUserDefaults::standardUserDefaults()->objectForKey(kSoundIsActiveKey).boolOr(false))
        platform::AudioServicesPlaySystemSound(kKeyClickSound);
}

// The extension's unlock opens its list without the Unicode library: nothing
// is loaded ahead.
void LoginController::codeEntryBegan() const {}

// ---- Checking ----

std::shared_ptr<LoginCodeChecker> LoginController::checker() { return codeChecker_; }

void LoginController::passwordWasCompletelyEntered() {
    // While locked out or refused no code is checked, whatever brought it
    // (a fingerprint, another run of the extension that locked out meanwhile).
    if (auto start = overlayStartValue(lockOut().status())) {
        wipe(password_);
        showLockOut(*start);
        resetLoginController();
        return;
    }
    auto check = checker();
    LoginCodeChecker::Verdict verdict = LoginCodeChecker::Verdict::Wrong;
    if (auto candidates = passwordCandidates(); !candidates.empty()) {
        std::string matched;
        if (check) verdict = check->checkCandidates(candidates, matched);
        for (auto& candidate : candidates) wipe(candidate);
        wipe(password_);
        password_ = std::move(matched);
    } else if (!password_.empty() && check) {
        verdict = check->checkCode(password_);
    }
    if (verdict == LoginCodeChecker::Verdict::Good) {
        lockOut().goodCode();
        setTriesCount(0);
        authenticated(password_);
    } else {
        wrongCodeEntered();
    }
}

void LoginController::wrongCodeEntered() {
    // Counted now; the lock-out it may start is shown when the feedback ends.
    lockOut().wrongCode();
    enteredPasswordIsWrong();
    passwordWasCompletelyEnteredWithSucess(false);
    resetLoginController();
}

void LoginController::authenticated(const std::string& code) {
    std::string copy = code;
    clearPassword();
    if (auto d = delegate()) d->userDidAuthenticateWithPassword(copy);
    wipe(copy);
    passwordWasCompletelyEnteredWithSucess(true);
    resetLoginController();
}

// No decoy code exists here.
bool LoginController::isEnteredPasswordRealPassword() const { return false; }
void LoginController::displayPasswordAlreadyInUseAlert() {}

// ---- Wrong attempts ----

bool LoginController::isBreakReportAvailable() const { return false; }

bool LoginController::areSecurityQuestionsDefined() const { return false; }

// The count itself is the record's: the wrong code was counted as it was refused.
void LoginController::setTriesCount(int count) {
    triesCount_ = count;
    if (count == 0 || !countsWrongCodes()) return;
    const extension::ExtensionLockOut::Status status = lockOut().status();
    triesCount_ = status.triesSinceLockOut;
    if (auto start = overlayStartValue(status)) showLockOut(*start);
}

// A start value of 0 lays the overlay that waits for the app's unlock.
void LoginController::showLockOut(long startValue) {
    if (loginLockedViewController_) return;
    std::shared_ptr<LoginLockedViewController> overlay;
    if (auto storyboard = platform::UIStoryboard::storyboardWithName(kStoryboardName))
        overlay = std::dynamic_pointer_cast<LoginLockedViewController>(
            storyboard->instantiateViewControllerWithIdentifier(kLockedSceneIdentifier));
    if (!overlay) overlay = std::make_shared<LoginLockedViewController>();
    overlay->setIsDarkMode(isDarkMode_);
    overlay->setDelegate(std::static_pointer_cast<LoginController>(shared_from_this()));
    overlay->setLockRemainingTime(startValue);
    overlay->setWaitsForAppUnlock(startValue <= 0);
    loginLockedViewController_ = overlay;
    auto weak = weakSelf();
    OverlayCover::cover(view(), overlay->view(), [weak] {
        if (auto self = weak.lock()) self->resetLoginController();
    });
}

void LoginController::loginLockedControllerDidTimeout() {
    auto overlay = loginLockedViewController_;
    if (!overlay) return;
    auto weak = weakSelf();
    OverlayCover::lift(view(), overlay->view(), [weak] {
        if (auto self = weak.lock()) {
            self->loginLockedViewController_.reset();
            self->resetLoginController();
        }
    });
}

// ---- Reset, opening and closing ----

void LoginController::closeLoginWithAnimation(const std::function<void()>& block, bool animated,
                                              std::function<void()> completion) {
    hasToBeOpened_ = false;
    setHeaderText(initialHeaderText());
    auto weak = weakSelf();
    runUIUpdateBlock(block, animated, [weak, completion] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate()) d->loginControllerDidClose();
        self->refreshTouchIDButton();
        if (completion) completion();
    });
}

// ---- Touch ID ----

bool LoginController::isTouchIDAvailableForDisplay() const {
    return TouchIDManager::isTouchIDAvailable() && TouchIDManager::isTouchIDActivated();
}

bool LoginController::isTouchIDAvailable() const {
    return TouchIDManager::isTouchIDAvailable() && TouchIDManager::isTouchIDAllowedToBeUsed() &&
           TouchIDManager::isTouchIDActivated();
}

void LoginController::promptTouchId() {
    disableKeyPad();
    if (!isTouchIDAvailable() || loginLockedViewController_) {
        enableKeyPad();
        return;
    }
    auto weak = weakSelf();
    TouchIDManager::promptTouchIDWithBlock(
        [weak](const std::string& password) {
            if (auto self = weak.lock()) self->touchIDDidProvidePassword(password);
        },
        [weak](bool authenticationFailed) {
            auto self = weak.lock();
            if (!self) return;
            if (authenticationFailed) {
                self->password_ = kTouchIDCode;
                self->wrongCodeEntered();
            }
            self->enableKeyPad();
        });
}

void LoginController::touchIDButtonPressed() {
    if (!TouchIDManager::isTouchIDAllowedToBeUsed()) {
        AuthAlerts::showAlert(std::static_pointer_cast<platform::UIViewController>(shared_from_this()), std::string(),
                              "For security purposes, Kestrin requires your password this time.");
        return;
    }
    promptTouchId();
}

void LoginController::willEnterForeground() {}

}  // namespace kestrin
