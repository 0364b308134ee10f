#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/auth/ChooseLoginTypeViewControllerDelegate.h"
#include "ui/auth/LoginControllerDelegate.h"
#include "ui/auth/SecretQuestionsViewControllerDelegate.h"
#include "ui/backup/BackupAuthenticationViewControllerDelegate.h"
#include "platform/uikit/SideMenuControllerDelegate.h"
#include "platform/uikit/UISplitViewController.h"
#include "platform/uikit/UISplitViewControllerDelegate.h"
#include "platform/uikit/UIViewController.h"
#include "shell/DoorPasswordRecovery.h"
#include "shell/ShellDependencies.h"
#include "ui/auth/ChooseLoginTypeViewControllerDelegate.h"
#include "ui/auth/LoginControllerDelegate.h"
#include "ui/auth/SecretQuestionsViewControllerDelegate.h"

namespace platform {
class NotificationObserver;
class UIImage;
class UIImageView;
class UISplitViewController;
class UITabBarController;
}  // namespace platform

namespace kestrin {

class DoorApplicationBackground;
class LoginController;
class UnlockService;

// The root controller of the main window. It holds the main interface (a tab
// bar on a phone, a split view on a tablet, built once under it) and, over
// it, the lock door: a full-screen view with the blurred background, the
// logo and the login screen of the stored passcode type. The door closes on
// a lock request the interface allows and opens when the login screen hands
// over a passcode that logs in; it announces both with "LockDoorWillOpen",
// "LockDoorDidOpen", "LockDoorWillClose" and "LockDoorDidClose". Every
// closing logs out, which wipes the keys from memory. Before the first
// installation has finished the door has no login screen and ignores lock
// requests: it presents the first-launch workflow instead, and opens onto
// the main interface when the workflow ends ("InfoFirstLaunchDidFinish"),
// writing the defaults of a new installation only then. A forgotten passcode
// is recovered inside the door through the security questions
// (DoorPasswordRecovery). Main thread.
class DoorViewController : public platform::UIViewController,
                           public LoginControllerDelegate,
                           public SecretQuestionsViewControllerDelegate,
                           public ChooseLoginTypeViewControllerDelegate,
                           public DoorPasswordRecovery::Host,
                           public platform::UISplitViewControllerDelegate,
                           public platform::SideMenuControllerDelegate,
                           public BackupAuthenticationViewControllerDelegate {
public:
    static constexpr const char* kTabControllerSegue = "tabController";
    static constexpr const char* kIpadSplitViewSegue = "iPadSplitView";
    static constexpr const char* kLocalizationStatusKey = "localizationStatus";
    static constexpr const char* kLocalizationInProgress = "determnationInProgress";
    static constexpr long kContainerViewTag = 1001;
    static constexpr double kOpeningFade = 0.5;
    static constexpr double kLogoFade = 0.3;
    // A 480-point-high screen shows the login screen at 460/568 of its size.
    static constexpr double kSmallScreenScale = 0.8098591549295775;
    static constexpr const char* kOptimizingText =
        "Your app is being optimized for your device and will be ready in a minute";

    // The door reaches the services of the start-up, the activity tracker,
    // the thumbnails, the extension and the handed files through `services`.
    explicit DoorViewController(ShellDependencies services);
    ~DoorViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;

    // ---- Lock requests ----
    // A request (timers, settings, a lost tracker): ignored before the first
    // installation and while a paired tracker is in range; animated while
    // the app is active.
    void lock();
    // An immediate lock (background, end of the grace period). Refused while
    // the touch screen is disabled, it is remembered and carried out when
    // the touch screen is enabled again or the app returns to the foreground.
    void forceLock();
    void lockWithAnimation(bool animated);
    bool canDoorBeClosed() const;

    // ---- LoginControllerDelegate ----
    // A passcode handed over directly (the new one of a recovery): the
    // unlock service checks it and logs in, then as userDidUnlock.
    void userDidAuthenticateWithPassword(const std::string& password) override;
    // The login screen's unlock service checked the code and logged in; the
    // door opens only when the vault is open.
    void userDidUnlock(bool opened) override;
    void loginControllerDidOpen() override;
    void loginControllerDidClose() override;
    // Recovery: the questions in place of the login screen; answers YES.
    bool askSecurityQuestions() override;
    void userDidSetupPassword(const std::string& password) override;
    void userDidCancelPasswordSetup() override;

    // ---- SecretQuestionsViewControllerDelegate, ChooseLoginTypeViewControllerDelegate ----
    void secretQuestionsDidSucceedToRetrievePassword(const std::string& password) override;
    void secretQuestionsDidSetupWithQuestion1(const std::string& question1, const std::string& answer1,
                                              const std::string& question2, const std::string& answer2) override;
    void secretQuestionsDidCancel() override;
    void loginTypeViewControllerDidChoosePasswordType(const std::string& passwordType) override;
    // The offer to use Touch ID at the end of a recovery.
    void presentTouchIDAlert();
    // Back to the login screen (mode 0) and, with the new passcode, the usual unlock with it.
    void openLoginControllerAfterPasswordDidChange(const std::optional<std::string>& password);

    // ---- BackupAuthenticationViewControllerDelegate ----
    // The key or passcode typed for a backup file handed to the app: the file
    // is restored, then its contents screen is presented (HandedBackupRestore).
    void backupAuthenticationControllerUserDidEnterBackupPasswordWithPasswordTypeForFilePath(
        BackupAuthenticationViewController& controller, const std::string& entry, const std::string& passwordType,
        const std::string& filePath) override;

    // ---- First launch ----
    // Without an installation, presents the first-launch workflow (once);
    // otherwise asks once per launch for the version-3 welcome.
    void initFirstInstallationIfNecessary();
    // The workflow ended: the defaults of a new installation, then the
    // workflow goes and the main interface fades in.
    void userDidFinishFirstInstallation();
    // "isNotFirstLaunch", "welcomeScreenKestrin3", "welcomeScreenWithings",
    // "backupReminder" "7", "lastBackupTimeStamp", flushed to disk.
    static void setDefaultUpgradeVersionValues();
    // The door's blurred background (the last opened category's picture),
    // kept by the blur manager once read.
    static std::shared_ptr<platform::UIImage> background();
    std::shared_ptr<platform::UIViewController> firstInstallationController() const {
        return firstInstallationController_;
    }
    bool welcomeKestrin3AlreadyPrompted() const { return welcomeKestrin3AlreadyPrompted_; }
    const std::shared_ptr<DoorPasswordRecovery>& passwordRecovery() const { return recovery_; }

    // Draws the missing thumbnails behind a progress HUD; the completion gets
    // NO at once while a regeneration already runs.
    void regenerateMissingThumbnailWithCompletion(std::function<void(bool)> completion);

    // ---- State ----
    bool isLocked() const { return isLocked_; }
    bool isTouchScreenEnabled() const { return isTouchScreenEnabled_; }
    bool isSharingItems() const { return isSharingItems_; }
    bool isGeneratingThumbnail() const { return isGeneratingThumbnail_; }
    bool isPerformingFirstInstallation() const { return isPerformingFirstInstallation_; }
    bool hasPendingForcedLock() const { return pendingForcedLock_; }
    std::shared_ptr<LoginController> loginController() const { return loginController_; }
    std::shared_ptr<platform::UIView> loginView() const { return loginView_; }
    std::shared_ptr<platform::UIView> containerView() const { return containerView_; }
    std::shared_ptr<platform::UIView> loginControllerContainerView() const { return loginControllerContainerView_; }
    std::shared_ptr<platform::UITabBarController> embededTabController() const { return embededTabController_; }
    std::shared_ptr<platform::UISplitViewController> mySplitViewController() const { return mySplitViewController_; }

    // ---- Main interface ----
    // Phone: the settings tab; tablet: "showIpadSettings" once nothing is
    // presented (after the dismissal of what is).
    void selectSettingsTab();
    // Nudges the split view into laying out its columns again (tablet).
    static void splitViewHack(const std::shared_ptr<platform::UISplitViewController>& split);

    // Split view and side menu.
    bool splitViewControllerCollapseSecondaryViewControllerOntoPrimaryViewController(
        platform::UISplitViewController&, const std::shared_ptr<platform::UIViewController>&,
        const std::shared_ptr<platform::UIViewController>&) override {
        return false;
    }
    platform::UISplitViewControllerDisplayMode targetDisplayModeForActionInSplitViewController(
        platform::UISplitViewController& split) override;
    bool sideMenuGestureShouldBegin(platform::SideMenuController& menu) override;
    void sideMenuPanBegan(platform::SideMenuController& menu) override;
    void sideMenuPanEnded(platform::SideMenuController& menu) override;

    // Rotation rules. A phone: portrait (or upside down) while the door is
    // closed; with the door open, portrait only unless the device is a
    // Plus-size phone or the document viewer is on top, which turn freely. A
    // tablet turns freely. Presentations start in portrait on a phone and in
    // the current orientation on a tablet.
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;
    bool shouldAutorotate() override;
    platform::UIInterfaceOrientation preferredInterfaceOrientationForPresentation() override;
    // The tablet's strip under the bars is drawn again 0.5 s after a turn.
    void viewWillTransitionToSize(
        platform::CGSize size,
        const std::shared_ptr<platform::UIViewControllerTransitionCoordinator>& coordinator) override;
    static constexpr double kGradientRedrawDelay = 0.5;

    // ---- Tablet background ----
    // The current category's background behind the main interface,
    // cross-dissolving when it changes, and the strip over it (tablet only).
    void updateApplicationBackground();
    void addGradientViewOnTop();
    // Null on a phone.
    const std::shared_ptr<DoorApplicationBackground>& applicationBackground() const { return applicationBackground_; }

    // ---- DoorPasswordRecovery::Host ----
    std::shared_ptr<platform::UIView> recoveryContainer() override { return loginControllerContainerView_; }
    std::shared_ptr<LoginController> recoveryLoginController() override { return loginController_; }
    void releaseLoginController() override;
    std::shared_ptr<platform::UIViewController> recoveryPresenter() override;
    std::shared_ptr<SecretQuestionsViewControllerDelegate> questionsDelegate() override;
    std::shared_ptr<ChooseLoginTypeViewControllerDelegate> chooserDelegate() override;
    std::shared_ptr<LoginControllerDelegate> loginDelegate() override;
    void recoveryDidEnd(const std::optional<std::string>& newPassword) override;

private:
    std::shared_ptr<DoorViewController> self();
    void promptKestrin3Welcome();
    void initPasswordController();
    void initPasswordControllerIfPossible();
    void updateBackground();
    void bringDoorOnTop();
    void closeLoginController();
    void finalStepBeforeOpening();
    void lockDoorDidOpen();
    void importSharedItems();
    // During the first launch, at its welcome: the offer of a handed backup,
    // whose "Yes, import" restores it in the workflow.
    void offerHandedBackupAtWelcome();
    void disableTouchScreen();
    void enableTouchScreen();
    void applicationWillEnterForeground();
    void needThumbnailFullRegeneration();
    void putLoginScreenBackInPlace();
    void closeAtOnce();
    void observe(const char* name, void (DoorViewController::*operation)());

    ShellDependencies services_;
    // The check, login and Touch ID copy of the door's login screen.
    std::shared_ptr<UnlockService> unlock_;
    std::shared_ptr<platform::UIView> containerView_;
    std::shared_ptr<platform::UIView> loginView_;
    std::shared_ptr<platform::UIView> loginControllerContainerView_;
    std::shared_ptr<platform::UIImageView> backgroundLoginView_;
    std::shared_ptr<DoorApplicationBackground> applicationBackground_;
    std::shared_ptr<platform::UIView> kestrinLogo_;
    std::shared_ptr<LoginController> loginController_;
    std::shared_ptr<platform::UITabBarController> embededTabController_;
    std::shared_ptr<platform::UISplitViewController> mySplitViewController_;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
    std::shared_ptr<platform::UIViewController> firstInstallationController_;
    std::shared_ptr<DoorPasswordRecovery> recovery_;
    bool welcomeKestrin3AlreadyPrompted_ = false;
    bool isLocked_ = true;
    bool isTouchScreenEnabled_ = true;
    bool isSharingItems_ = false;
    bool isPerformingFirstInstallation_ = false;
    bool isGeneratingThumbnail_ = false;
    bool canExecuteDidOpenSelector_ = true;
    bool pendingForcedLock_ = false;
};

}  // namespace kestrin
