#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UIViewController.h"
#include "ui/auth/ChooseLoginTypeViewControllerDelegate.h"
#include "ui/auth/LoginControllerDelegate.h"
#include "ui/sync/SynchronizedContextAuthenticationViewControllerDelegate.h"

namespace platform {
class UIBarButtonItem;
class UIButton;
class UIImageView;
class UILabel;
class UINavigationController;
class UIView;
}  // namespace platform

namespace kestrin {

class ChooseLoginTypeViewController;
class ContextKey;
class ContextKeysImport;
class ContextObject;
class LoginController;

// Joins a synchronised store with the passcode set up on another device. A
// panel names the device (from its key record) above an "Authenticate"
// button; the button (or, on a first authentication, the loading itself)
// shows the login-type chooser, and the chosen type's login screen checks
// the passcode against the other device's key record (its mode for another
// device's key: a wrong passcode stays there, counted and shaken by it).
// Once accepted, neither cancel nor back is offered any more; every key
// record of the store that the passcode opens is imported and the delegate
// is told, after which the passcode is wiped. The passcode is never logged.
// The screen never dismisses itself. "SynchronizedAuthentication" of
// "LoginControllersStoryboard" is a navigation controller with this screen on
// top. The host sets the properties before the view loads. Main thread.
class SynchronizedContextAuthenticationViewController : public platform::UIViewController,
                                                        public ChooseLoginTypeViewControllerDelegate,
                                                        public LoginControllerDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "SynchronizedAuthentication";
    static constexpr const char* kExplanationFormat = "Please enter the Kestrin passcode that you set up on %@.";
    static constexpr const char* kAuthenticateTitle = "Authenticate";
    static constexpr const char* kPasswordTypeTitle = "Password type";
    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kContainerHeight = 440;
    // The container of a 3.5-inch phone shrinks to 115/142.
    static constexpr double kSmallPhoneScale = 0.8098591549295775;

    // `keysImport` brings the other device's keys over once the passcode is accepted.
    explicit SynchronizedContextAuthenticationViewController(std::shared_ptr<const ContextKeysImport> keysImport);

    // Registers "SynchronizedAuthentication" in "LoginControllersStoryboard",
    // its screens made with `keysImport`.
    static void registerStoryboard(std::shared_ptr<const ContextKeysImport> keysImport);
    // The navigation controller of the storyboard; null while none is registered.
    static std::shared_ptr<platform::UINavigationController> instantiateFromStoryboard();

    void viewDidLoad() override;
    bool shouldAutorotate() override;
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;
    platform::UIInterfaceOrientation preferredInterfaceOrientationForPresentation() override;

    // ---- Set by the presenter ----
    std::shared_ptr<ContextObject> contextToAuthenticate() const { return contextToAuthenticate_; }
    void setContextToAuthenticate(std::shared_ptr<ContextObject> store) { contextToAuthenticate_ = std::move(store); }
    std::shared_ptr<ContextKey> keyToAuthenticate() const { return keyToAuthenticate_; }
    void setKeyToAuthenticate(std::shared_ptr<ContextKey> key) { keyToAuthenticate_ = std::move(key); }
    bool isFirstTimeAuthentication() const { return isFirstTimeAuthentication_; }
    void setIsFirstTimeAuthentication(bool on) { isFirstTimeAuthentication_ = on; }
    bool isDarkMode() const { return isDarkMode_; }
    void setIsDarkMode(bool on) { isDarkMode_ = on; }
    std::shared_ptr<SynchronizedContextAuthenticationViewControllerDelegate> delegate() const;
    // Held weakly: the presenter keeps it.
    void setDelegate(const std::shared_ptr<SynchronizedContextAuthenticationViewControllerDelegate>& delegate);
    // Held by the screen, for a delegate that nothing else keeps; it must not hold the screen.
    void setOwnedDelegate(std::shared_ptr<SynchronizedContextAuthenticationViewControllerDelegate> delegate);

    // ---- State ----
    // The chosen login method: the storyboard identifier of its login screen.
    const std::string& passwordType() const { return passwordType_; }
    std::shared_ptr<ChooseLoginTypeViewController> chooseLoginTypeViewController() const { return chooser_; }
    std::shared_ptr<LoginController> loginController() const { return loginController_; }
    std::shared_ptr<platform::UIView> loginContainingView() const { return loginContainingView_; }
    std::shared_ptr<platform::UIView> showDeviceView() const { return showDeviceView_; }
    std::shared_ptr<platform::UILabel> explanationLabel() const { return explanationLabel_; }
    std::shared_ptr<platform::UIButton> authenticateButton() const { return authenticateButton_; }
    std::shared_ptr<platform::UIImageView> backgroundImageView() const { return backgroundImageView_; }
    std::shared_ptr<platform::UIBarButtonItem> cancelButton() const { return cancelButton_; }
    // The container's distance below the top: centred below the bar on a phone, 8 elsewhere.
    double neededHeightContraintValueForLoginContainerView();

    // ---- Actions ----
    void authenticateButtonPressed();
    // Shows the chooser over the device panel (faded in 0.3 s when animated).
    void showPasswordView(bool animated = false);
    void cancelButtonPressed();

    // ChooseLoginTypeViewControllerDelegate.
    void loginTypeViewControllerDidChoosePasswordType(const std::string& passwordType) override;
    // LoginControllerDelegate: the back button, and the passcode accepted.
    void userDidCancelPasswordSetup() override;
    void userDidAuthenticateWithPassword(const std::string& password) override;

private:
    void buildViews();
    void applyDarkMode(bool dark);
    void showBackButton();
    std::weak_ptr<SynchronizedContextAuthenticationViewController> weakSelf();

    std::shared_ptr<const ContextKeysImport> keysImport_;
    std::shared_ptr<ContextObject> contextToAuthenticate_;
    std::shared_ptr<ContextKey> keyToAuthenticate_;
    bool isFirstTimeAuthentication_ = false;
    bool isDarkMode_ = false;
    std::weak_ptr<SynchronizedContextAuthenticationViewControllerDelegate> delegate_;
    std::shared_ptr<SynchronizedContextAuthenticationViewControllerDelegate> ownedDelegate_;
    std::string passwordType_;
    // Set once a passcode was accepted: the import runs once, nothing goes back.
    bool importing_ = false;
    std::shared_ptr<ChooseLoginTypeViewController> chooser_;
    std::shared_ptr<LoginController> loginController_;
    std::shared_ptr<platform::UIView> loginContainingView_;
    std::shared_ptr<platform::UIView> showDeviceView_;
    std::shared_ptr<platform::UILabel> explanationLabel_;
    std::shared_ptr<platform::UIButton> authenticateButton_;
    std::shared_ptr<platform::UIImageView> backgroundImageView_;
    std::shared_ptr<platform::UIBarButtonItem> cancelButton_;
};

}  // namespace kestrin
