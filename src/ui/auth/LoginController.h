#pragma once

// One declaration, two builds: the app's unlock screen is defined in
// ui/auth/LoginController.cpp, and the action extension compiles its own
// definition (ui/extension/LoginController.cpp, no decoy, no break-in
// record, no security questions) against this header.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "auth/LoginCodeChecker.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIViewController.h"
#include "ui/auth/LoginControllerDelegate.h"
#include "ui/auth/LoginLockedViewControllerDelegate.h"
#include "ui/auth/OverlayCover.h"

namespace platform {
class UIButton;
class UILabel;
class NotificationObserver;
}  // namespace platform

namespace kestrin {

class BreakInCamera;
class CategoryInteractionController;
class ContextKey;
class ContextObject;
class LoginAutodestructionViewController;
class LoginLockedViewController;

// The common base of every unlock screen. A subclass collects a code in its
// own way and draws it; the base decides what the code is for (the mode),
// checks it through its code checker, runs the two entries of a new code,
// offers Touch ID, counts wrong codes, records break-ins, lays the lock-out
// or auto-destruction overlay, and tells its delegate every outcome.
//
// Modes: 0 unlock the main vault (the code must open the key file; the decoy
// code turns the decoy state on; the host logs in, unless the code checker
// logs in itself and the host is told only the verdict); 1 open a double-protected category; 2 open another
// device's key record; 3 hand the code to the host unchecked; 4 set up a new
// code, entered twice. The limit of kWrongCodeLimit wrong codes applies to
// modes 0 to 2; Touch ID, the badge and the break-in report to mode 0 only,
// where the count and a running lock-out survive a relaunch.
//
// The code typed is never logged and is wiped from memory when emptied.
// Main thread.
class LoginController : public platform::UIViewController, public LoginLockedViewControllerDelegate {
public:
    static constexpr const char* kStoryboardName = "LoginControllersStoryboard";
    static constexpr const char* kLockedSceneIdentifier = "LoginLocked";
    static constexpr const char* kAutoDestructionSceneIdentifier = "AutoDestruction";
    static constexpr const char* kSettingsSelectAboutNotification = "settingsSelectAbout";
    // The code recorded for a fingerprint that did not match.
    static constexpr const char* kTouchIDCode = "Touch ID";
    static constexpr int kWrongCodeLimit = 3;
    // The lock-out shows 15 down to 0, one step a second.
    static constexpr double kLockOutSeconds = 15;
    // Views with this tag stay hidden after a lock-out.
    static constexpr long kStayHiddenTag = OverlayCover::kStayHiddenTag;
    static constexpr double kTouchIDPromptDelay = 0.3;

    enum Mode : int { Unlock = 0, Category = 1, DeviceKey = 2, Collect = 3, Setup = 4 };

    LoginController();
    ~LoginController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // ---- Properties the host sets before the view loads ----
    std::shared_ptr<LoginControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LoginControllerDelegate>& delegate) { delegate_ = delegate; }
    int mode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }
    int passwordType() const { return passwordType_; }
    void setPasswordType(int type) { passwordType_ = type; }
    bool isDarkMode() const { return isDarkMode_; }
    void setIsDarkMode(bool on) { isDarkMode_ = on; }
    platform::UIColor colorForDarkMode() const;
    void setColorForDarkMode(const platform::UIColor& color) { colorForDarkMode_ = color; }
    bool isForPasswordChange() const { return isForPasswordChange_; }
    void setIsForPasswordChange(bool on) { isForPasswordChange_ = on; }
    bool isForFirstWorkflow() const { return isForFirstWorkflow_; }
    void setIsForFirstWorkflow(bool on) { isForFirstWorkflow_ = on; }
    bool isInSettings() const { return isInSettings_; }
    void setIsInSettings(bool on) { isInSettings_ = on; }
    bool isFake() const { return isFake_; }
    void setIsFake(bool on) { isFake_ = on; }
    bool skipFakeSafeCheck() const { return skipFakeSafeCheck_; }
    void setSkipFakeSafeCheck(bool on) { skipFakeSafeCheck_ = on; }
    std::shared_ptr<CategoryInteractionController> catIC() const { return catIC_; }
    void setCatIC(std::shared_ptr<CategoryInteractionController> category) { catIC_ = std::move(category); }
    std::shared_ptr<ContextKey> keyToAuthenticate() const { return keyToAuthenticate_; }
    void setKeyToAuthenticate(std::shared_ptr<ContextKey> key) { keyToAuthenticate_ = std::move(key); }
    // Kept for the host; never read here.
    std::shared_ptr<ContextObject> contextToAuthenticate() const { return contextToAuthenticate_; }
    void setContextToAuthenticate(std::shared_ptr<ContextObject> store) { contextToAuthenticate_ = std::move(store); }
    // The check of complete codes; when none is set, the one of the mode
    // (VaultCodeChecker, CategoryCodeChecker, DeviceKeyCodeChecker). The lock
    // door sets its UnlockService, which logs in too.
    void setCodeChecker(std::shared_ptr<LoginCodeChecker> checker) { codeChecker_ = std::move(checker); }

    // ---- State ----
    int triesCount() const { return triesCount_; }
    // Stores the count and applies the wrong-attempt rules (badge, break-in
    // record, and at the limit: questions, auto-destruction or lock-out).
    virtual void setTriesCount(int count);
    const std::string& password() const { return password_; }
    const std::string& confirmedPassword() const { return confirmedPassword_; }
    bool isConfirmation() const { return isConfirmation_; }
    bool isOpening() const { return isOpening_; }
    bool hasToBeOpened() const { return hasToBeOpened_; }
    void setHasToBeOpened(bool on) { hasToBeOpened_ = on; }
    std::shared_ptr<LoginLockedViewController> loginLockedViewController() const { return loginLockedViewController_; }
    std::shared_ptr<LoginAutodestructionViewController> loginAutoDestructionViewController() const {
        return loginAutoDestructionViewController_;
    }
    std::shared_ptr<platform::UIButton> cancelButton() const { return cancelButton_; }
    std::shared_ptr<platform::UIButton> touchIDButton() const { return touchIDButton_; }
    std::shared_ptr<platform::UILabel> loginControllerLabel() const { return loginControllerLabel_; }

    // ---- Operations of the host ----
    void openLoginControllerWithCompletion(std::function<void()> completion);
    void closeLoginController();
    virtual void openLoginControllerAnimated(bool animated, std::function<void()> completion);
    virtual void closeLoginControllerAnimated(bool animated);
    // The stored passcode type of this login method; nothing for an unknown method.
    std::optional<std::string> matchingPasswordType() const;
    virtual void resetLoginController();
    void promptTouchId();

    // ---- Checks and services for subclasses ----
    // The check of the complete code in `password` (modes 0 to 2).
    void passwordWasCompletelyEntered();
    // The end of mode 4.
    void passwordWasConfirmed();
    bool isEnteredPasswordRealPassword() const;
    void displayPasswordAlreadyInUseAlert();
    std::string initialHeaderText() const;
    std::string headerTextForPasswordConfirmation() const;
    virtual std::string headerTextForCurrentTriesCount() const { return initialHeaderText(); }
    bool isTouchIDAvailable() const;
    bool isTouchIDAvailableForDisplay() const;
    void refreshTouchIDButton();
    bool isBreakReportAvailable() const;
    bool areSecurityQuestionsDefined() const;
    void touchIDButtonPressed();
    void cancelButtonPressed();
    void willEnterForeground();

    // LoginLockedViewControllerDelegate: the end of a lock-out.
    void loginLockedControllerDidTimeout() override;

protected:
    // ---- Hooks of the subclasses ----
    virtual void enteredPasswordIsWrong() {}
    virtual void passwordWasCompletelyEnteredWithSucess(bool) {}
    // The keypad turned off and on: `keypadView` stops or takes touches
    // (nothing without one).
    virtual void disableKeyPad();
    virtual void enableKeyPad();
    virtual std::shared_ptr<platform::UIView> keypadView() const { return nullptr; }
    // The wrong-code feedback of a keypad screen: `shaken` shakes for the
    // shake's length with the keypad off; then the try is counted and the
    // keypad takes touches again.
    void shakeKeypadForWrongCode(std::vector<std::shared_ptr<platform::UIView>> shaken);
    virtual void applyDarkMode();
    virtual void touchIDDidProvidePassword(const std::string& password);
    // The readings of the complete entry when it stands for several codes
    // (TriPin); empty when `password` itself is the code. With readings, the
    // check sets `password` to the first one accepted, or to "" when none is.
    virtual std::vector<std::string> passwordCandidates() const { return {}; }

    // The spring animation of opening and closing (0.5 s); without animation
    // the block and then the completion run at once.
    void runUIUpdateBlock(const std::function<void()>& block, bool animated, std::function<void()> completion);
    void openLoginWithAnimation(const std::function<void()>& block, bool animated, std::function<void()> completion);
    void closeLoginWithAnimation(const std::function<void()>& block, bool animated, std::function<void()> completion);

    // The code being entered: the first entry, or the second in mode 4.
    std::string& codeBeingEntered() { return isConfirmation_ ? confirmedPassword_ : password_; }
    void setPassword(const std::string& password) { password_ = password; }
    void setIsOpening(bool on) { isOpening_ = on; }
    void setIsConfirmation(bool on) { isConfirmation_ = on; }
    void clearPassword();
    void clearConfirmedPassword();
    void setHeaderText(const std::string& text);
    void playTick() const;
    // The first character of a code was entered. When it unlocks the vault,
    // the door's first step after the unlock (the check of the cards'
    // cache, which names the locale) needs the Unicode library: it is loaded
    // on a thread of its own while the rest of the code is entered.
    void codeEntryBegan() const;

    // The views the base manages; subclasses build them in their viewDidLoad
    // before calling the base's.
    std::shared_ptr<platform::UIButton> cancelButton_;
    std::shared_ptr<platform::UIButton> touchIDButton_;
    std::shared_ptr<platform::UILabel> loginControllerLabel_;

private:
    std::shared_ptr<LoginCodeChecker> checker();
    void authenticated(const std::string& code);
    void wrongCodeEntered();
    void showLockOut(long startValue);
    void showAutoDestruction();
    void restorePersistedState();
    bool countsWrongCodes() const { return mode_ == Unlock || mode_ == Category || mode_ == DeviceKey; }
    std::weak_ptr<LoginController> weakSelf();

    std::weak_ptr<LoginControllerDelegate> delegate_;
    int mode_ = Unlock;
    int passwordType_ = 0;
    int triesCount_ = 0;
    std::string password_;
    std::string confirmedPassword_;
    // The wrong code waiting for its break-in record (counted at the end of the failure animation).
    std::string pendingWrongCode_;
    bool wrongCodePending_ = false;
    bool isConfirmation_ = false;
    bool isOpening_ = false;
    bool hasToBeOpened_ = false;
    bool isDarkMode_ = false;
    mutable std::optional<platform::UIColor> colorForDarkMode_;
    bool isForPasswordChange_ = false;
    bool isForFirstWorkflow_ = false;
    bool isInSettings_ = false;
    bool isFake_ = false;
    bool skipFakeSafeCheck_ = false;
    std::shared_ptr<CategoryInteractionController> catIC_;
    std::shared_ptr<ContextKey> keyToAuthenticate_;
    std::shared_ptr<ContextObject> contextToAuthenticate_;
    std::shared_ptr<LoginCodeChecker> codeChecker_;
    std::shared_ptr<BreakInCamera> camera_;
    std::shared_ptr<LoginLockedViewController> loginLockedViewController_;
    std::shared_ptr<LoginAutodestructionViewController> loginAutoDestructionViewController_;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
};

}  // namespace kestrin
