/*
 * Takes a code entry from the finished code to its outcome. passwordWasCompletelyEntered() has a
 * checker for the current mode_ judge the code, then branches on the verdict into authenticated(),
 * wrongCodeEntered() or a restart of the entry. setTriesCount() holds the policy on failures: it
 * records the attempt, saves the count and at the limit turns to security questions, the wipe or a
 * lock-out overlay. In Unlock mode the count and the lock-out live in LoginAttemptRecord, and
 * restorePersistedState() picks them up on loading. Handlers hold weak pointers because they can
 * outlive the controller.
 */
#include "ui/auth/LoginController.h"

#include "auth/BreakInCamera.h"
#include "auth/BreakInRecorder.h"
#include "auth/CategoryCodeChecker.h"
#include "auth/DeviceKeyCodeChecker.h"
#include "auth/LoginAttemptRecord.h"
#include "auth/PasswordUtility.h"
#include "auth/TouchIDManager.h"
#include "auth/VaultCodeChecker.h"
#include "auth/WrongLoginItems.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/PasswordTypes.h"
#include "crypto/SecureBytes.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/UnicodeLibrary.h"
#include "platform/media/AudioServices.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIView.h"
#include "settings/SettingsKeys.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassCategory.h"
#include "store/PasswordClassMain.h"
#include "ui/auth/AuthAlerts.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/LoginAutodestructionViewController.h"
#include "ui/auth/LoginLockedViewController.h"
#include "ui/auth/OverlayCover.h"

namespace kestrin {
namespace {

constexpr platform::SystemSoundID kKeyClickSound = 1104;

// clear() on its own only sets the length to zero and leaves the characters in the buffer, so they
// are overwritten first.
void wipe(std::string& text) {
    secureZero(text.data(), text.size());
    text.clear();
}

bool userDefault(const char* key) {
    return platform::NSUserDefaults::standardUserDefaults()->objectForKey(key).boolOr(false);
}

template <class T>
std::shared_ptr<T> instantiateOverlay(const char* identifier) {
    // Stays null when the storyboard is missing or its scene is of another class; the overlay is
    // then built directly, so the caller gets a controller either way.
    std::shared_ptr<T> controller;
    if (auto storyboard = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName))
        controller = std::dynamic_pointer_cast<T>(storyboard->instantiateViewControllerWithIdentifier(identifier));
    return controller ? controller : std::make_shared<T>();
}

}  // namespace

LoginController::LoginController() = default;

LoginController::~LoginController() {
    wipe(password_);
    wipe(confirmedPassword_);
    wipe(pendingWrongCode_);
}

// ---- Loading ----

void LoginController::viewDidLoad() {
    if (isDarkMode_) applyDarkMode();
    // The break-in records follow the vault's logins from the first login
    // screen on (the first launch's included), so that the key they are
    // sealed to exists before the first wrong code is recorded.
    WrongLoginItems::sharedInstance();
    if (isBreakReportAvailable() && !camera_) {
        auto camera = std::make_shared<BreakInCamera>();
        // The second call is made if the first fails. When both fail camera_ stays null, and wrong
        // codes are passed to the recorder without a camera.
        if (camera->initCameraWithLowResolution(false) || camera->initCameraWithLowResolution(true)) camera_ = camera;
    }
    auto weak = weakSelf();
    auto& center = platform::NSNotificationCenter::defaultCenter();
    for (const char* name : {platform::UIApplicationWillEnterForegroundNotification,
                             platform::UIApplicationDidFinishLaunchingNotification}) {
        observers_.push_back(center.addObserverForName(name, nullptr, [weak](const platform::NSNotification&) {
            if (auto self = weak.lock()) self->willEnterForeground();
        }));
    }
    observers_.push_back(center.addObserverForName(TouchIDManager::kPasswordRemovedNotification, nullptr,
                                                   [weak](const platform::NSNotification&) {
                                                       if (auto self = weak.lock()) self->refreshTouchIDButton();
                                                   }));
    resetLoginController();
    restorePersistedState();
}

void LoginController::restorePersistedState() {
    // Only the Unlock mode stores its count and lock-out, so the other modes have nothing to read
    // back.
    if (mode_ != Unlock) return;
    triesCount_ = LoginAttemptRecord::count();
    // showLockOut() saves one second less than it is given. With 40 s left it gets 41 and saves 40
    // again, so reopening the screen neither shortens nor lengthens the lock.
    if (auto remaining = LoginAttemptRecord::remainingLockSeconds()) showLockOut(*remaining + 1);
}

// ---- Texts ----

void LoginController::playTick() const {
    if (userDefault(kSoundIsActiveKey)) platform::AudioServicesPlaySystemSound(kKeyClickSound);
}

void LoginController::codeEntryBegan() const {
    if (mode_ == Unlock) platform::UnicodeLibrary::loadInBackground();
}

// ---- Checking ----

std::shared_ptr<LoginCodeChecker> LoginController::checker() {
    // If codeChecker_ is set it wins over the mode. Otherwise each call builds a new checker, so
    // authenticated() puts logsIn() to a different object from the one that judged the code; the
    // answer must not depend on that check.
    if (codeChecker_) return codeChecker_;
    switch (mode_) {
        case Category: return std::make_shared<CategoryCodeChecker>(catIC_);
        case DeviceKey:
            return std::make_shared<DeviceKeyCodeChecker>(keyToAuthenticate_, matchingPasswordType().value_or(""));
        default: return std::make_shared<VaultCodeChecker>(!skipFakeSafeCheck_);
    }
}

void LoginController::passwordWasCompletelyEntered() {
    // Stays Wrong when there are neither candidates nor a typed code, so an empty entry is treated
    // as a wrong one.
    LoginCodeChecker::Verdict verdict = LoginCodeChecker::Verdict::Wrong;
    if (auto candidates = passwordCandidates(); !candidates.empty()) {
        std::string matched;
        verdict = checker()->checkCandidates(candidates, matched);
        for (auto& candidate : candidates) wipe(candidate);
        // From here on password_ is the reading that matched, so authenticated() handles both
        // kinds of entry alike. The old value is wiped before the move replaces it.
        wipe(password_);
        password_ = std::move(matched);
    } else if (!password_.empty()) {
        verdict = checker()->checkCode(password_);
    }
    switch (verdict) {
        case LoginCodeChecker::Verdict::Good:
            setTriesCount(0);
            authenticated(password_);
            break;
        case LoginCodeChecker::Verdict::Decoy:
            setTriesCount(0);
            platform::NSNotificationCenter::defaultCenter().postNotificationName(kSettingsSelectAboutNotification);
            authenticated(password_);
            break;
        case LoginCodeChecker::Verdict::Wrong: wrongCodeEntered(); break;
        case LoginCodeChecker::Verdict::Damaged:
            // The checker reported the damage; the code was not wrong, so
            // nothing is counted, recorded or shaken: the entry starts again.
            clearPassword();
            resetLoginController();
            break;
        case LoginCodeChecker::Verdict::Refused:
            // The code was right; the checker reported why its vault stays shut.
            setTriesCount(0);
            clearPassword();
            if (auto d = delegate()) d->userDidUnlock(false);
            passwordWasCompletelyEnteredWithSucess(true);
            resetLoginController();
            break;
    }
}

void LoginController::wrongCodeEntered() {
    // The code is kept for its break-in record until the failure is counted.
    wipe(pendingWrongCode_);
    pendingWrongCode_ = password_;
    // Tells an attempt with an empty code from no attempt at all. setTriesCount() reads this flag
    // and the copy, then clears both, so they must be set before the failure is counted.
    wrongCodePending_ = true;
    enteredPasswordIsWrong();
    passwordWasCompletelyEnteredWithSucess(false);
    resetLoginController();
}

void LoginController::authenticated(const std::string& code) {
    // The callers pass password_ itself by reference, so the code has to be copied before
    // clearPassword() touches it.
    std::string copy = code;
    clearPassword();
    // A check that logged the vault in leaves nothing for the host to do with the code.
    if (checker()->logsIn()) {
        if (auto d = delegate()) d->userDidUnlock(true);
    } else if (auto d = delegate()) {
        d->userDidAuthenticateWithPassword(copy);
    }
    wipe(copy);
    passwordWasCompletelyEnteredWithSucess(true);
    resetLoginController();
}

bool LoginController::isEnteredPasswordRealPassword() const {
    auto main = PasswordClass::mainPassword();
    return PasswordUtility::isPasswordGood(password_, main->passwordType());
}

void LoginController::displayPasswordAlreadyInUseAlert() {
    AuthAlerts::showAlert(std::static_pointer_cast<platform::UIViewController>(shared_from_this()),
                          std::string("Already in use"), "The password is already set as Main Password");
}

// ---- Wrong attempts ----

bool LoginController::isBreakReportAvailable() const { return mode_ == Unlock && userDefault(kWrongPasswordActivatedKey); }

bool LoginController::areSecurityQuestionsDefined() const {
    std::optional<std::string> question;
    if (mode_ == Unlock) question = PasswordClass::mainPassword()->getFirstQuestion();
    else if (mode_ == Category)
        question = PasswordClass::categoryPassword()->getFirstSecurityQuestionWithKey(DataKeyFactory::kConfigurationDeviceID);
    // A mode other than Unlock and Category leaves question unset and ends here as false, as does
    // a stored but empty question.
    return question && !question->empty();
}

// A count of 0 drops the pending code and resets what is stored; a higher one records the attempt
// first. Below kWrongCodeLimit, or in a mode that does not count, the method ends there; at the
// limit it tries security questions, then the wipe, then the lock-out, and takes the first that
// applies.
void LoginController::setTriesCount(int count) {
    triesCount_ = count;
    if (mode_ == Unlock && !isInSettings_) platform::UIApplication::sharedApplication()->setApplicationIconBadgeNumber(count);
    // A keypad whose readings all failed records its attempt with an empty code.
    if (count >= 1 && isBreakReportAvailable() && wrongCodePending_)
        BreakInRecorder::recordWrongCode(camera_, pendingWrongCode_);
    // Runs whether or not a record was made, so a code is not kept past its count and cannot be
    // recorded twice.
    wipe(pendingWrongCode_);
    wrongCodePending_ = false;
    if (!countsWrongCodes() || count < kWrongCodeLimit) {
        if (mode_ == Unlock) LoginAttemptRecord::setCount(count);
        return;
    }
    // At the limit the count starts again; the badge keeps showing it.
    triesCount_ = 0;
    if (mode_ == Unlock) LoginAttemptRecord::setCount(0);
    if (areSecurityQuestionsDefined() && mode_ != DeviceKey) {
        resetLoginController();
        auto d = delegate();
        // true means the delegate has taken over; without a delegate, or with false, the harder
        // measures below follow.
        if (d && d->askSecurityQuestions()) return;
    }
    if (mode_ == Unlock && userDefault(kSecurityAutodestructKey)) return showAutoDestruction();
    showLockOut(LoginLockedViewController::kDefaultLockTime);
}

void LoginController::showLockOut(long startValue) {
    // An overlay already up keeps its own countdown; a second call must not start the lock again.
    if (loginLockedViewController_) return;
    if (mode_ == Unlock) LoginAttemptRecord::startLockOut(static_cast<double>(startValue - 1));
    auto overlay = instantiateOverlay<LoginLockedViewController>(kLockedSceneIdentifier);
    overlay->setIsDarkMode(isDarkMode_);
    overlay->setDelegate(std::static_pointer_cast<LoginController>(shared_from_this()));
    overlay->setLockRemainingTime(startValue);
    loginLockedViewController_ = overlay;
    auto weak = weakSelf();
    OverlayCover::cover(view(), overlay->view(), [weak] {
        if (auto self = weak.lock()) self->resetLoginController();
    });
}

void LoginController::showAutoDestruction() {
    if (loginAutoDestructionViewController_) return;
    auto overlay = instantiateOverlay<LoginAutodestructionViewController>(kAutoDestructionSceneIdentifier);
    loginAutoDestructionViewController_ = overlay;
    auto root = view();
    // The overlay's own background is clear, so the entry screen would show through it unless
    // hidden first. The overlay is added afterwards and keeps its full alpha.
    for (const auto& sub : root->subviews()) sub->setAlpha(0);
    // Loading the overlay's view starts the wipe.
    auto overlayView = overlay->view();
    overlayView->setFrame(root->bounds());
    root->addSubview(overlayView);
    overlayView->setAlpha(1);
}

void LoginController::loginLockedControllerDidTimeout() {
    // Ended even if no overlay is up, so the saved lock cannot return at the next start.
    if (mode_ == Unlock) LoginAttemptRecord::endLockOut();
    auto overlay = loginLockedViewController_;
    if (!overlay) return;
    auto weak = weakSelf();
    OverlayCover::lift(view(), overlay->view(), [weak] {
        if (auto self = weak.lock()) {
            // Let go of only after the lift has finished. Until then promptTouchId() still sees a
            // lock-out and does not prompt, and showLockOut() does not put up a second overlay.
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
    runUIUpdateBlock(block, animated, [weak, animated, completion] {
        auto self = weak.lock();
        // If the controller is gone, the caller's completion is not called either.
        if (!self) return;
        if (auto d = self->delegate()) d->loginControllerDidClose();
        self->refreshTouchIDButton();
        if (animated) self->promptTouchId();
        if (completion) completion();
    });
}

// ---- Touch ID ----

bool LoginController::isTouchIDAvailableForDisplay() const {
    return mode_ == Unlock && !isForPasswordChange_ && TouchIDManager::isTouchIDActivated() &&
           TouchIDManager::isTouchIDAvailable();
}

bool LoginController::isTouchIDAvailable() const {
    // Narrower than the display check: the button may show while the keychain holds no password,
    // and touchIDButtonPressed() then explains why the code is needed.
    return isTouchIDAvailableForDisplay() && TouchIDManager::isPasswordIntoKeychain();
}

void LoginController::promptTouchId() {
    // The keys stay off while the prompt is up. Each path below that ends without a code has to
    // turn them on again, or the user could not type.
    disableKeyPad();
    if (!isTouchIDAvailable() || loginLockedViewController_ || loginAutoDestructionViewController_) {
        enableKeyPad();
        return;
    }
    auto weak = weakSelf();
    TouchIDManager::promptTouchIDWithBlock(
        [weak](const std::string& password) {
            auto self = weak.lock();
            if (!self) return;
            // In the background the code is dropped; the return to the foreground prompts again.
            if (platform::UIApplication::sharedApplication()->applicationState() ==
                platform::UIApplicationState::Background) {
                self->enableKeyPad();
                return;
            }
            self->touchIDDidProvidePassword(password);
        },
        [weak](bool authenticationFailed) {
            auto self = weak.lock();
            if (!self) return;
            if (authenticationFailed) {
                // A failed authentication goes through the same steps as a wrong typed code, with
                // kTouchIDCode in place of the code. When the flag is false, only the keypad comes
                // back.
                self->password_ = kTouchIDCode;
                self->wrongCodeEntered();
            }
            self->enableKeyPad();
        });
}

void LoginController::touchIDButtonPressed() {
    if (!TouchIDManager::isPasswordIntoKeychain()) {
        AuthAlerts::showAlert(std::static_pointer_cast<platform::UIViewController>(shared_from_this()), std::string(),
                              "For security purposes, Kestrin requires your password this time.");
        return;
    }
    promptTouchId();
}

void LoginController::willEnterForeground() {
    if (hasToBeOpened_) return;
    auto weak = weakSelf();
    platform::DispatchQueue::main()->after(kTouchIDPromptDelay, [weak] {
        // Checked again because the flag may have changed during the delay.
        if (auto self = weak.lock(); self && !self->hasToBeOpened_) self->promptTouchId();
    });
}

}  // namespace kestrin
