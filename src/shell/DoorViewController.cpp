/*
 * Stands between the user and the vault: a login view covers the main interface until a code is
 * accepted, and covers it again on a lock request. Requests arrive mostly as notifications bound
 * in viewDidLoad and meet in lockWithAnimation, which closes the door at once or with a fade; the
 * way out runs from userDidUnlock through the thumbnails to loginControllerDidOpen. The flag
 * isLocked_ is the shared state that the fades test again when they end. The first installation
 * and the passcode recovery open the door by paths of their own.
 */
#include "shell/DoorViewController.h"

#include "auth/UnlockService.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemStatusManager.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/LoginScreens.h"
#include "ui/auth/tracker/Kestrin3WithingsWelcomeViewController.h"
#include "ui/sharing/ItemSharingWelcomeViewController.h"
#include "ui/backup/BackupAuthenticationViewController.h"
#include "ui/backup/HandedBackupRestore.h"
#include "common/DeviceUtil.h"
#include "common/SystemVersionManager.h"
#include "crypto/CryptoHelper.h"
#include "crypto/SecureBytes.h"
#include "items/CurrentCategoryManager.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/QLPreviewController.h"
#include "platform/uikit/SideMenuController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"
#include "settings/TimePickerModel.h"
#include "shell/ActivityTrackerLock.h"
#include "shell/AppDelegateIOS.h"
#include "shell/AppStartup.h"
#include "shell/AwaitingServices.h"
#include "shell/CustomAdMessagesManager.h"
#include "shell/DoorApplicationBackground.h"
#include "common/DoorNotifications.h"
#include "shell/ExtensionHandOver.h"
#include "shell/FirstLaunchWorkflowStoryboard.h"
#include "shell/FirstLaunchHandedBackup.h"
#include "shell/HandedOverFiles.h"
#include "shell/Kestrin3WelcomeViewController.h"
#include "shell/MainInterfaceFactory.h"
#include "shell/MissingThumbnails.h"
#include "shell/NotificationBinding.h"
#include "shell/StartUpMessages.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassMain.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/LoginScreens.h"
#include "ui/auth/tracker/Kestrin3WithingsWelcomeViewController.h"
#include "ui/common/AdvancedTableViewController.h"
#include "ui/common/BlurImageManager.h"
#include "ui/common/DeviceRotation.h"
#include "ui/common/UIResponder+FirstResponder.h"
#include "ui/common/UIViewController+util.h"
#include "ui/common/UIWindow+Utils.h"
#include "ui/sharing/SharingSendSteps.h"
#include "ui/viewer/CustomQuickLookController.h"

namespace kestrin {

namespace {

void post(const char* name) { platform::NSNotificationCenter::defaultCenter().postNotificationName(name); }

// An absent key reads as false, so this stays false until setDefaultUpgradeVersionValues writes it
// at the end of the first installation. Until then lock does nothing and no login screen is made
// at load.
bool isNotFirstLaunch() {
    return platform::NSUserDefaults::standardUserDefaults()->boolForKey(kIsNotFirstLaunchKey);
}

bool applicationIsActive() {
    return platform::UIApplication::sharedApplication()->applicationState() == platform::UIApplicationState::Active;
}

std::shared_ptr<platform::UIWindow> mainWindowOfApp() {
    auto delegate = platform::UIApplication::sharedApplication()->delegate();
    return delegate ? delegate->window() : nullptr;
}

const auto kFlexible = platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight;

}  // namespace

// One unlock service serves the whole life of the door: the login screens get it as their code
// checker, and userDidAuthenticateWithPassword asks it directly.
DoorViewController::DoorViewController(ShellDependencies services)
    : services_(std::move(services)), unlock_(std::make_shared<UnlockService>()) {}
DoorViewController::~DoorViewController() = default;

// Needs a shared owner to exist already, so it cannot be used in the constructor; the bindings
// that need it are made in viewDidLoad.
std::shared_ptr<DoorViewController> DoorViewController::self() {
    return std::dynamic_pointer_cast<DoorViewController>(shared_from_this());
}

namespace {
// The backup reminder of a new installation, in days (a text).
constexpr const char* kDefaultBackupReminder = "7";
}  // namespace

void DoorViewController::loadView() {
    const auto bounds = platform::UIScreen::mainScreen()->bounds();
    auto root = std::make_shared<platform::UIView>(bounds);
    root->setBackgroundColor(platform::UIColor::blackColor());
    setView(root);

    containerView_ = std::make_shared<platform::UIView>(bounds);
    containerView_->setTag(kContainerViewTag);
    containerView_->setAutoresizingMask(kFlexible);
    root->addSubview(containerView_);
    // Runs after the container has joined the root view, because the strip is inserted just above
    // the container. On a phone the pointer stays null, and the methods that use it test for that.
    if (SystemVersionManager::isIpad()) applicationBackground_ = DoorApplicationBackground::install(root, containerView_);

    loginView_ = std::make_shared<platform::UIView>(bounds);
    loginView_->setAutoresizingMask(kFlexible);
    loginView_->setBackgroundColor(platform::UIColor::blackColor());
    backgroundLoginView_ = std::make_shared<platform::UIImageView>(bounds);
    backgroundLoginView_->setAutoresizingMask(kFlexible);
    loginView_->addSubview(backgroundLoginView_);
    loginControllerContainerView_ = std::make_shared<platform::UIView>(bounds);
    loginControllerContainerView_->setAutoresizingMask(kFlexible);
    loginView_->addSubview(loginControllerContainerView_);
    // The logo: the app's name over the top of the door.
    auto logo = std::make_shared<platform::UILabel>(platform::CGRect{{0, 24}, {bounds.size.width, 30}});
    logo->setText(std::string("Kestrin"));
    logo->setTextAlignment(platform::NSTextAlignment::Center);
    logo->setTextColor(platform::UIColor::whiteColor());
    logo->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    kestrinLogo_ = logo;
    loginView_->addSubview(kestrinLogo_);
    // Added last, so the login view covers the container and the tablet's strip. It does not stay
    // here for good: opening removes it, and bringDoorOnTop puts it in the window.
    root->addSubview(loginView_);
}

void DoorViewController::observe(const char* name, void (DoorViewController::*operation)()) {
    observers_.push_back(observeNotification(std::weak_ptr<DoorViewController>(self()), name, operation));
}

void DoorViewController::viewDidLoad() {
    observe(kLockDoorNotification, &DoorViewController::lock);
    // The plain and the "try" request share one handler, which may refuse; the forced request has
    // its own, which remembers a refusal caused by blocked input.
    observe(kTryToLockDoorNotification, &DoorViewController::lock);
    observe(kForceLockDoorNotification, &DoorViewController::forceLock);
    observe(kDisableTouchScreenNotification, &DoorViewController::disableTouchScreen);
    observe(kEnableTouchScreenNotification, &DoorViewController::enableTouchScreen);
    observe(kLockDoorDidOpenNotification, &DoorViewController::lockDoorDidOpen);
    observe(kImportSharedItemsNotification, &DoorViewController::importSharedItems);
    observe(ItemStatusManager::kNeedThumbnailFullRegenerationNotification, &DoorViewController::needThumbnailFullRegeneration);
    observe(kChangedCurrentCategory, &DoorViewController::updateApplicationBackground);
    observe(kSelectSettingsTabNotification, &DoorViewController::selectSettingsTab);
    observe(kInfoFirstLaunchDidFinishNotification, &DoorViewController::userDidFinishFirstInstallation);
    observe(platform::UIApplicationWillEnterForegroundNotification, &DoorViewController::applicationWillEnterForeground);
    std::weak_ptr<DoorViewController> weak = self();
    observers_.push_back(platform::NSNotificationCenter::defaultCenter().addObserverForName(
        SharingSendSteps::kStartItemSharing, nullptr, [weak](const platform::NSNotification&) {
            if (auto door = weak.lock()) door->isSharingItems_ = true;
        }));
    observers_.push_back(platform::NSNotificationCenter::defaultCenter().addObserverForName(
        SharingSendSteps::kEndItemSharing, nullptr, [weak](const platform::NSNotification&) {
            if (auto door = weak.lock()) door->isSharingItems_ = false;
        }));

    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // While this status says "in progress", canDoorBeClosed refuses an animated lock. A value
    // still stored when the view loads is therefore turned to "done", or it would go on holding
    // the door open.
    if (defaults->stringForKey(kLocalizationStatusKey) == std::optional<std::string>(kLocalizationInProgress)) {
        defaults->setObject(platform::Value("done"), kLocalizationStatusKey);
        defaults->synchronize();
    }
    containerView_->setHidden(true);
    // The logo is hidden before the login screen is made, as initPasswordController shows it
    // again. On a first launch no login screen is made and the logo stays hidden.
    kestrinLogo_->setHidden(true);
    initPasswordControllerIfPossible();
    updateBackground();
    updateApplicationBackground();
    isLocked_ = true;
    canExecuteDidOpenSelector_ = true;
    isTouchScreenEnabled_ = true;
    isPerformingFirstInstallation_ = false;
    isSharingItems_ = false;
    if (platform::UIScreen::mainScreen()->bounds().size.height == 480) {
        loginControllerContainerView_->setTransform(platform::CGAffineTransformMakeScale(kSmallScreenScale,
                                                                                         kSmallScreenScale));
    }
    // The status stays out of sight while the door is closed; the end of an opening brings it back
    // with showActivityStatusBack.
    services_.awaiting->hideActivityStatusTemporarily();
}

// Can run again each time a presented screen goes away. The flags tested in
// initFirstInstallationIfNecessary keep a repeat from starting a second workflow or a second
// welcome.
void DoorViewController::viewDidAppear(bool animated) {
    platform::UIViewController::viewDidAppear(animated);
    updateApplicationBackground();
    initFirstInstallationIfNecessary();
}

// Fills the main interface when its embed segue fires. Whichever of the two controllers is kept
// here later tells the layouts apart: selectSettingsTab looks for the tab controller,
// splitViewHack accepts a null split.
void DoorViewController::prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender&) {
    if (segue.identifier() == kTabControllerSegue) {
        auto tabs = std::dynamic_pointer_cast<platform::UITabBarController>(segue.destinationViewController());
        if (!tabs) return;
        tabs->setViewControllers(MainInterfaceFactory::tabViewControllers(self()));
        tabs->setSelectedIndex(MainInterfaceFactory::kAllItemsTabIndex);
        embededTabController_ = tabs;
    } else if (segue.identifier() == kIpadSplitViewSegue) {
        auto split = std::dynamic_pointer_cast<platform::UISplitViewController>(segue.destinationViewController());
        if (!split) return;
        split->setViewControllers(MainInterfaceFactory::splitViewControllers());
        split->setDelegate(self());
        // The last controller of the split is taken as the detail side, and its top screen gets
        // the button that shows or hides the list.
        if (auto detail = std::dynamic_pointer_cast<platform::UINavigationController>(split->viewControllers().back())) {
            if (auto top = detail->topViewController()) {
                top->navigationItem()->setLeftBarButtonItem(split->displayModeButtonItem());
            }
        }
        split->setPreferredDisplayMode(platform::UISplitViewControllerDisplayMode::AllVisible);
        mySplitViewController_ = split;
    }
}

void DoorViewController::initPasswordControllerIfPossible() {
    if (isNotFirstLaunch()) initPasswordController();
}

// Replaces the login screen with one made for the stored passcode type, and passes that type and
// the device identifier to the extension. If no screen can be made, the old one is already gone
// and loginController_ stays null, which the closing code allows for.
void DoorViewController::initPasswordController() {
    const auto type = PasswordClass::mainPassword()->passwordType();
    services_.extension->setSharedPreferences(type.value_or(""), CryptoHelper::getDeviceID());
    if (loginController_) {
        // The delegate is cut first, so that the old screen can no longer report to the door while
        // it is being taken down.
        loginController_->setDelegate(nullptr);
        loginController_->view()->removeFromSuperview();
        loginController_->removeFromParentViewController();
        loginController_.reset();
    }
    auto login = LoginScreens::loginControllerForPasswordType(type);
    if (!login) {
        DDLogError("No login screen for the stored passcode type");
        return;
    }
    login->setMode(LoginController::Unlock);
    login->setCodeChecker(unlock_);
    login->setDelegate(self());
    // The order follows the containment rules of UIKit: the child is added, then its view, and
    // didMoveToParentViewController comes last.
    addChildViewController(login);
    auto screen = login->view();
    screen->setFrame(loginControllerContainerView_->bounds());
    screen->setAutoresizingMask(kFlexible);
    loginControllerContainerView_->addSubview(screen);
    login->didMoveToParentViewController(self());
    loginController_ = login;
    kestrinLogo_->setHidden(false);
    kestrinLogo_->setAlpha(1.0);
}

std::shared_ptr<platform::UIImage> DoorViewController::background() {
    return BlurImageManager::imageNamed(CurrentCategoryManager::sharedInstance()->backgroundImageName(), 2);
}

void DoorViewController::updateBackground() { backgroundLoginView_->setImage(background()); }

void DoorViewController::updateApplicationBackground() {
    if (applicationBackground_) applicationBackground_->updateApplicationBackground();
}

void DoorViewController::addGradientViewOnTop() {
    if (applicationBackground_) applicationBackground_->addGradientViewOnTop();
}

// Consulted for an animated lock only. It refuses during the first installation, while input is
// blocked, while items are being shared, and while a document picker, a mail composer or a file
// preview is on top.
bool DoorViewController::canDoorBeClosed() const {
    const auto status = platform::NSUserDefaults::standardUserDefaults()->stringForKey(kLocalizationStatusKey);
    if (status == std::optional<std::string>(kLocalizationInProgress)) return false;
    if (isPerformingFirstInstallation_ || !isTouchScreenEnabled_ || isSharingItems_) return false;
    auto top = Utils::topViewController();
    if (std::dynamic_pointer_cast<platform::UIDocumentPickerViewController>(top)) return false;
    if (std::dynamic_pointer_cast<platform::MFMailComposeViewController>(top)) return false;
    if (std::dynamic_pointer_cast<platform::QLPreviewController>(top)) return false;
    return true;
}

// A paired tracker in range keeps the door open. Otherwise the app's state picks the way of
// closing: with sharing under way, an active app refuses through canDoorBeClosed, but an app that
// is not active closes at once, since that path tests only whether input is enabled.
void DoorViewController::lock() {
    if (!isNotFirstLaunch()) return;
    const auto& tracker = services_.activityTracker;
    if (tracker->isActivityTrackerRegistered() && tracker->isPairedActivityTrackerInRange()) return;
    lockWithAnimation(applicationIsActive());
}

void DoorViewController::forceLock() {
    if (std::dynamic_pointer_cast<platform::MFMailComposeViewController>(Utils::topViewController())) {
        // The composer is dismissed without animation, so that it is on its way out before the
        // door closes over the interface.
        dismissViewControllerAnimated(false);
    }
    // Refused while a long operation blocks input: remembered, so that the
    // vault does not stay open once the operation ends or the app returns.
    if (!isLocked_ && !isTouchScreenEnabled_) pendingForcedLock_ = true;
    lockWithAnimation(false);
}

// Serves a lock request that finds the door already closed. The first view in the login container
// gives way to the login screen, which is built here if it is missing and shown at full opacity.
void DoorViewController::putLoginScreenBackInPlace() {
    if (!loginControllerContainerView_->subviews().empty()) {
        loginControllerContainerView_->subviews().front()->removeFromSuperview();
    }
    if (!loginController_ && isNotFirstLaunch()) initPasswordController();
    if (!loginController_) return;
    auto screen = loginController_->view();
    screen->removeFromSuperview();
    screen->setAlpha(1.0);
    loginControllerContainerView_->addSubview(screen);
}

// Common gate of the lock requests. A refused request changes nothing, except that a closed door
// gets its login screen put back; an accepted one clears the pending forced lock, announces the
// closing and takes the keyboard down before the door comes on top.
void DoorViewController::lockWithAnimation(bool animated) {
    const bool allowed = animated ? canDoorBeClosed() : isTouchScreenEnabled_;
    if (isLocked_ || !allowed) {
        if (isLocked_) putLoginScreenBackInPlace();
        return;
    }
    pendingForcedLock_ = false;
    services_.awaiting->hideActivityStatusTemporarily();
    // Turned while isLocked_ is still false, because shouldAutorotate refuses a phone whose door
    // is closed and the closed door is shown upright.
    if (!SystemVersionManager::isIpad()) {
        DeviceRotation::rotateDeviceToInterfaceOrientation(platform::UIInterfaceOrientation::Portrait);
    }
    post(kLockDoorWillCloseNotification);
    if (auto responder = FirstResponder::currentFirstResponder()) responder->resignFirstResponder();

    // The passcode type changed while the door was open: a screen of the new type.
    const auto storedType = PasswordClass::mainPassword()->passwordType();
    if (!loginController_ || loginController_->matchingPasswordType() != storedType) {
        initPasswordController();
        if (animated && loginController_) {
            // A fresh screen starts closed, so the closing animation would have nothing to play.
            // It is first opened without animation, and the cleared flag makes
            // loginControllerDidOpen return before it reveals the container;
            // loginControllerDidClose sets the flag again.
            canExecuteDidOpenSelector_ = false;
            loginController_->setHasToBeOpened(true);
            loginController_->openLoginControllerAnimated(false, {});
        }
    }
    bringDoorOnTop();
    if (animated) {
        closeLoginController();
        return;
    }
    closeAtOnce();
}

// Closes without animation, for a forced lock or an app that is not active. The end state is set
// directly: login view opaque and unscaled, container transparent and hidden, then the login
// screen closed and the notification posted.
void DoorViewController::closeAtOnce() {
    backgroundLoginView_->setTransform(platform::CGAffineTransformIdentity);
    updateBackground();
    loginView_->setHidden(false);
    kestrinLogo_->setHidden(false);
    kestrinLogo_->setAlpha(1.0);
    loginView_->setAlpha(1.0);
    containerView_->setAlpha(0);
    // Hidden as well as transparent, like at the end of the animated closing; the opening code
    // undoes both.
    containerView_->setHidden(true);
    if (loginController_) {
        loginController_->view()->setHidden(false);
        loginController_->setHasToBeOpened(false);
        // Reports loginControllerDidClose before it returns.
        loginController_->closeLoginControllerAnimated(false);
    }
    // Whatever the login screen did, the closed door has logged out.
    if (!isLocked_) loginControllerDidClose();
    post(kLockDoorDidCloseNotification);
}

// The login view goes into the window rather than the root view, so that it also covers screens
// presented over the interface. The app's main window is preferred, then the window of this view;
// with neither, the login view stays where it is.
void DoorViewController::bringDoorOnTop() {
    auto window = mainWindowOfApp();
    if (!window) window = view()->window();
    if (window) {
        loginView_->removeFromSuperview();
        loginView_->setFrame(window->bounds());
        loginView_->setAutoresizingMask(kFlexible);
        window->addSubview(loginView_);
    }
    platform::UIApplication::sharedApplication()->setStatusBarStyle(platform::UIStatusBarStyle::LightContent, true);
}

// Animated counterpart of closeAtOnce. During the fade isLocked_ is still false; it turns true
// when the login screen reports that it has closed, or directly at the end of the fade if there is
// no login screen.
void DoorViewController::closeLoginController() {
    updateBackground();
    loginView_->setHidden(false);
    kestrinLogo_->setHidden(false);
    if (loginController_) loginController_->view()->setHidden(false);
    // Opening leaves the picture enlarged to 1.5 times its size, so the scale is taken off before
    // the door fades in.
    backgroundLoginView_->setTransform(platform::CGAffineTransformIdentity);
    std::weak_ptr<DoorViewController> weak = self();
    platform::UIView::animateWithDuration(
        kOpeningFade,
        [weak] {
            if (auto door = weak.lock()) {
                door->loginView_->setAlpha(1.0);
                door->kestrinLogo_->setAlpha(1.0);
                door->containerView_->setAlpha(0);
            }
        },
        [weak](bool) {
            auto door = weak.lock();
            if (!door) return;
            platform::UIApplication::sharedApplication()->setStatusBarStyle(platform::UIStatusBarStyle::LightContent,
                                                                            true);
            door->containerView_->setHidden(true);
            if (door->loginController_) {
                door->loginController_->closeLoginController();
            } else {
                door->loginControllerDidClose();
            }
            post(kLockDoorDidCloseNotification);
        });
}

// Both ways of closing end here. The flag is set before the log-out, and closeAtOnce reads it
// afterwards to learn whether the login screen has already reported.
void DoorViewController::loginControllerDidClose() {
    isLocked_ = true;
    canExecuteDidOpenSelector_ = true;
    // The keys leave memory; the decrypted working copies and exported cards go.
    AuthenticationManagement::logOut();
    AppStartup::emptyCardExportFolder();
}

// The normal and the decoy code both open the door; which vault is behind it shows later in
// fakeSafeState. Any other verdict is passed on as a refusal and resets the login screen.
void DoorViewController::userDidAuthenticateWithPassword(const std::string& password) {
    const auto verdict = unlock_->checkCode(password);
    userDidUnlock(verdict == LoginCodeChecker::Verdict::Good || verdict == LoginCodeChecker::Verdict::Decoy);
}

void DoorViewController::userDidUnlock(bool opened) {
    platform::UIApplication::sharedApplication()->setApplicationIconBadgeNumber(0);
    // The door opens only on a login that succeeded.
    if (!opened || !AuthenticationManagement::isAuthenticated()) {
        DDLogError("The login failed after a passcode was accepted; the door stays closed");
        if (loginController_) loginController_->resetLoginController();
        return;
    }
    // The extension's lock-out of wrong codes ends with the main vault open
    // (the decoy code lifts nothing).
    if (!ContextManagement::sharedInstance()->fakeSafeState()) services_.extension->mainVaultDidUnlock();
    std::weak_ptr<DoorViewController> weak = self();
    // The result is ignored on purpose of the flow: the door goes on to open when thumbnails fail,
    // when a run is already under way, and when none were missing.
    regenerateMissingThumbnailWithCompletion([weak](bool) {
        if (auto door = weak.lock()) door->finalStepBeforeOpening();
    });
}

// Makes the missing thumbnails, one run at a time. A call during a run gets false at once, and a
// call with nothing to do gets true at once without a progress display, so the completion may run
// before this method returns.
void DoorViewController::regenerateMissingThumbnailWithCompletion(std::function<void(bool)> completion) {
    if (isGeneratingThumbnail_) {
        if (completion) completion(false);
        return;
    }
    const auto thumbnails = services_.thumbnails;
    if (thumbnails->countItemsMissingThumbnails() == 0) {
        if (completion) completion(true);
        return;
    }
    isGeneratingThumbnail_ = true;
    auto hud = util::displayDeterminateCircularHUDIndicatorOnView(view(), std::string("0 %"), 0);
    if (hud) hud->setDetailsLabelText(platform::NSLocalizedString(kOptimizingText));
    std::weak_ptr<DoorViewController> weak = self();
    thumbnails->generateMissingThumbnails(
        [hud](double progress) {
            if (!hud) return;
            hud->setProgress(static_cast<float>(progress));
            // The conversion cuts the decimals off: a progress of 0.426 gives 42.6 and shows "42
            // %".
            hud->setLabelText(std::to_string(static_cast<int>(progress * 100)) + " %");
        },
        [weak, hud, completion](bool success) {
            if (hud) hud->hide(false);
            // Cleared before the completion is called, so that a completion may start another run.
            // The completion is called even if the door has gone.
            if (auto door = weak.lock()) door->isGeneratingThumbnail_ = false;
            if (completion) completion(success);
        });
}

// Last step while the interface is still hidden: the split view is set, observers are told, and
// the login screen starts to open. Its report to loginControllerDidOpen then uncovers the
// container; only the logo fades from here.
void DoorViewController::finalStepBeforeOpening() {
    splitViewHack(mySplitViewController_);
    post(kLockDoorWillOpenNotification);
    if (loginController_) loginController_->openLoginControllerWithCompletion({});
    std::weak_ptr<DoorViewController> weak = self();
    platform::UIView::animateWithDuration(
        kLogoFade,
        [weak] {
            if (auto door = weak.lock()) door->kestrinLogo_->setAlpha(0);
        },
        [weak](bool) {
            if (auto door = weak.lock()) door->kestrinLogo_->setHidden(true);
        });
}

// The vault counts as open from the first line, before the fade. The early return serves two
// cases: the first installation, which uncovers the interface itself, and the silent opening that
// lockWithAnimation uses to prepare a closing.
void DoorViewController::loginControllerDidOpen() {
    isLocked_ = false;
    if (!isNotFirstLaunch() || !canExecuteDidOpenSelector_) return;
    // Unhidden but transparent, since a hidden view would not show the fade.
    containerView_->setHidden(false);
    containerView_->setAlpha(0);
    std::weak_ptr<DoorViewController> weak = self();
    platform::UIView::animateWithDuration(
        kOpeningFade,
        [weak] {
            if (auto door = weak.lock()) {
                door->loginView_->setAlpha(0);
                door->backgroundLoginView_->setTransform(platform::CGAffineTransformMakeScale(1.5, 1.5));
                door->containerView_->setAlpha(1.0);
            }
        },
        [weak](bool) {
            auto door = weak.lock();
            if (!door) return;
            // Locked again during the fade: the door stays closed.
            if (door->isLocked_) return;
            door->loginView_->setHidden(true);
            // Taken out of the window, or it would remain above whatever the interface presents;
            // the next closing adds it again through bringDoorOnTop.
            door->loginView_->removeFromSuperview();
            post(kLockDoorDidOpenNotification);
            post(kResetIdleTimerNotification);
            const auto awaiting = door->services_.awaiting;
            awaiting->showActivityStatusBack();
            // The app may have gone to the background during the fade. The door is then closed
            // again at once, and no synchronisation starts.
            if (platform::UIApplication::sharedApplication()->applicationState() ==
                platform::UIApplicationState::Background) {
                door->forceLock();
            } else {
                awaiting->startAllSynchronizations();
            }
        });
}

void DoorViewController::lockDoorDidOpen() {
    platform::UIApplication::sharedApplication()->setStatusBarStyle(platform::UIStatusBarStyle::Default, true);
    auto door = self();
    // The offers are tried in order and the first that takes effect ends the chain: with a file
    // waiting, the sharing link stays pending and no start-up message appears. The messages need
    // both calls to return false.
    if (!services_.handedOverFiles->promptImportOfWaitingFiles(door) &&
        !services_.awaiting->importPendingSharingLink(door)) {
        services_.startUpMessages->promptStartUpMessages(door);
    }
    post(kRegisterForRemoteNotificationsNotification);
}

// Files handed over while the vault is open are offered first, as after an
// unlock. Before the first installation only a backup is offered, at the
// welcome; other files wait for the end of the set-up.
void DoorViewController::importSharedItems() {
    if (!isNotFirstLaunch() || isPerformingFirstInstallation_) {
        offerHandedBackupAtWelcome();
        return;
    }
    auto door = self();
    if (!services_.handedOverFiles->promptImportOfWaitingFiles(door)) services_.awaiting->importPendingSharingLink(door);
}

// Called from both the end of the workflow's presentation and importSharedItems, so the conditions
// are tested here: the installation is running and its navigation still stands at the welcome. The
// workflow is held weakly, as the answer may come after it has closed.
void DoorViewController::offerHandedBackupAtWelcome() {
    auto workflow = std::dynamic_pointer_cast<platform::UINavigationController>(firstInstallationController_);
    if (!isPerformingFirstInstallation_ || !workflow || !FirstLaunchHandedBackup::isAtWelcome(*workflow)) return;
    std::weak_ptr<platform::UINavigationController> weak = workflow;
    services_.handedOverFiles->promptRestoreOfWaitingBackup(workflow, [weak] {
        FirstLaunchHandedBackup::restoreInWorkflow(weak.lock());
    });
}

// The flag does more than block touches: while it is false, both the animated and the immediate
// lock are refused. Touches are blocked on the container only, not on the login view.
void DoorViewController::disableTouchScreen() {
    isTouchScreenEnabled_ = false;
    containerView_->setUserInteractionEnabled(false);
}

void DoorViewController::enableTouchScreen() {
    isTouchScreenEnabled_ = true;
    containerView_->setUserInteractionEnabled(true);
    // The flag is already true at this point, which lockWithAnimation requires; a forced lock
    // refused during the operation is now carried out and its mark cleared there.
    if (pendingForcedLock_) forceLock();
}

void DoorViewController::applicationWillEnterForeground() {
    // A forced lock refused in the background runs before anything shows.
    if (pendingForcedLock_ && !isLocked_) {
        // The closing steps are called directly instead of through lockWithAnimation, which would
        // refuse again if input is still blocked. The mark is cleared here for that reason, and
        // the closing is announced by hand.
        pendingForcedLock_ = false;
        bringDoorOnTop();
        post(kLockDoorWillCloseNotification);
        closeAtOnce();
    }
    // Restores the full look of a closed door, whatever opacity or scale an interrupted fade left
    // behind.
    if (isLocked_) {
        loginView_->setHidden(false);
        loginView_->setAlpha(1.0);
        backgroundLoginView_->setTransform(platform::CGAffineTransformIdentity);
        containerView_->setAlpha(0);
    }
}

// The refresh is posted only on success, which includes the case where no thumbnail was missing; a
// call during another run reports false and posts nothing.
void DoorViewController::needThumbnailFullRegeneration() {
    regenerateMissingThumbnailWithCompletion([](bool success) {
        if (success) post(kRefreshDBNotification);
    });
}

void DoorViewController::selectSettingsTab() {
    // The tab controller exists only if the tab segue ran, so its presence marks the phone layout.
    if (embededTabController_) {
        embededTabController_->setSelectedIndex(MainInterfaceFactory::kSettingsTabIndex);
        return;
    }
    // Tablet: once nothing is presented, from the end of the dismissal.
    if (presentedViewController()) {
        dismissViewControllerAnimated(true, [] { post(kShowIpadSettingsNotification); });
    } else {
        post(kShowIpadSettingsNotification);
    }
}

// Ends with the preferred mode at Automatic. Passing through hidden and all-visible first makes
// the mode change whatever it was before, including the AllVisible set in prepareForSegue. A null
// split, as in the tab layout, is ignored.
void DoorViewController::splitViewHack(const std::shared_ptr<platform::UISplitViewController>& split) {
    if (!split) return;
    using Mode = platform::UISplitViewControllerDisplayMode;
    split->setPreferredDisplayMode(Mode::PrimaryHidden);
    split->setPreferredDisplayMode(Mode::AllVisible);
    split->setPreferredDisplayMode(Mode::Automatic);
}

platform::UISplitViewControllerDisplayMode DoorViewController::targetDisplayModeForActionInSplitViewController(
    platform::UISplitViewController& split) {
    using Mode = platform::UISplitViewControllerDisplayMode;
    const auto orientation = platform::UIApplication::sharedApplication()->statusBarOrientation();
    if (orientation == platform::UIInterfaceOrientation::LandscapeLeft ||
        orientation == platform::UIInterfaceOrientation::LandscapeRight) {
        return Mode::Automatic;
    }
    // In portrait the button works as a toggle: a hidden list becomes visible, and a visible one
    // returns to the automatic mode.
    return split.displayMode() == Mode::PrimaryHidden ? Mode::AllVisible : Mode::Automatic;
}

// The menu's swipe is refused while the category list is being edited, so that the two gestures do
// not compete. The list may sit directly behind the menu or inside a navigation controller; with
// no list the gesture is allowed.
bool DoorViewController::sideMenuGestureShouldBegin(platform::SideMenuController& menu) {
    auto rear = std::dynamic_pointer_cast<platform::UINavigationController>(menu.rearViewController());
    auto categories = rear ? rear->topViewController() : menu.rearViewController();
    return !(categories && categories->isEditing());
}

void DoorViewController::sideMenuPanBegan(platform::SideMenuController&) {}
void DoorViewController::sideMenuPanEnded(platform::SideMenuController&) {}

// The closed door is tested first, so a large phone is held upright too while locked. Once open,
// tablets and that large model turn freely, and other phones do so only with the custom preview on
// top of the navigation.
platform::UIInterfaceOrientationMask DoorViewController::supportedInterfaceOrientations() {
    const bool tablet = SystemVersionManager::isIpad();
    if (!tablet && isLocked_) {
        return platform::UIInterfaceOrientationMaskPortrait | platform::UIInterfaceOrientationMaskPortraitUpsideDown;
    }
    if (tablet || DeviceUtil::isCurrentDeviceiPhone6Plus()) return platform::UIInterfaceOrientationMaskAll;
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(Utils::topViewController());
    if (navigation && std::dynamic_pointer_cast<CustomQuickLookController>(navigation->topViewController())) {
        return platform::UIInterfaceOrientationMaskAll;
    }
    return platform::UIInterfaceOrientationMaskPortrait;
}

bool DoorViewController::shouldAutorotate() { return SystemVersionManager::isIpad() || !isLocked_; }

platform::UIInterfaceOrientation DoorViewController::preferredInterfaceOrientationForPresentation() {
    return util::defaultPreferredInterfaceOrientationForPresentation();
}

void DoorViewController::viewWillTransitionToSize(
    platform::CGSize size, const std::shared_ptr<platform::UIViewControllerTransitionCoordinator>& coordinator) {
    platform::UIViewController::viewWillTransitionToSize(size, coordinator);
    if (!applicationBackground_) return;
    std::weak_ptr<DoorApplicationBackground> weak = applicationBackground_;
    // The strip is a picture cut to the old width. The delay lets the new size take effect before
    // the root's width is read and the strip is drawn again.
    platform::DispatchQueue::main()->after(kGradientRedrawDelay, [weak] {
        if (auto background = weak.lock()) background->addGradientViewOnTop();
    });
}

// ---- First launch ----

void DoorViewController::initFirstInstallationIfNecessary() {
    if (!isNotFirstLaunch() && !isPerformingFirstInstallation_) {
        auto storyboard = platform::UIStoryboard::storyboardWithName(FirstLaunchWorkflowStoryboard::kKestrinName);
        auto workflow = storyboard ? storyboard->instantiateInitialViewController() : nullptr;
        if (!workflow) {
            DDLogError("The first-launch workflow could not be made");
            return;
        }
        // Set before the presentation, so that a second appearance starts nothing and an animated
        // lock is refused from now on.
        isPerformingFirstInstallation_ = true;
        // No start-up synchronisation while the first store is installed.
        ContextManagement::sharedInstance()->setContextSynchronizationsWereStarted(true);
        workflow->setModalTransitionStyle(platform::UIModalTransitionStyle::CrossDissolve);
        if (SystemVersionManager::isIpad()) workflow->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
        firstInstallationController_ = workflow;
        // A backup handed over before this launch is offered at the welcome.
        std::weak_ptr<DoorViewController> weak = self();
        presentViewController(workflow, true, [weak] {
            if (auto door = weak.lock()) door->offerHandedBackupAtWelcome();
        });
        platform::UIApplication::sharedApplication()->setStatusBarStyle(platform::UIStatusBarStyle::Default, true);
        return;
    }
    if (isNotFirstLaunch() && !welcomeKestrin3AlreadyPrompted_) {
        welcomeKestrin3AlreadyPrompted_ = true;
        promptKestrin3Welcome();
    }
}

void DoorViewController::promptKestrin3Welcome() {
    CustomAdMessagesManager::promptKestrin3WelcomeAdOnViewController(self());
}

// Writes the values a new installation starts with. The first key makes isNotFirstLaunch true,
// which allows locking; the next three mark the welcome screens as dealt with. The preferences are
// stored before the copy is made by persistAppPreferences.
void DoorViewController::setDefaultUpgradeVersionValues() {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setBool(true, kIsNotFirstLaunchKey);
    defaults->setBool(true, Kestrin3WelcomeViewController::kWelcomeScreenKestrin3Key);
    defaults->setBool(true, Kestrin3WithingsWelcomeViewController::kAnsweredKey);
    defaults->setBool(true, ItemSharingWelcomeViewController::kAlreadyShownKey);
    defaults->setObject(platform::Value(kDefaultBackupReminder), TimePickerModel::kBackupReminderKey);
    TimePickerModel::saveTimeStampForKey(TimePickerModel::kLastBackupTimeStampKey);
    defaults->synchronize();
    EncFileManagement::persistAppPreferences();
}

// Opens the door without a login, as the passcode has just been set up in the workflow. A repeated
// notification ends at the first test. No login screen exists at this point; the first lock finds
// none and builds it.
void DoorViewController::userDidFinishFirstInstallation() {
    if (!isPerformingFirstInstallation_) return;
    splitViewHack(mySplitViewController_);
    const auto type = PasswordClass::mainPassword()->passwordType();
    // Done here because initPasswordController, which otherwise tells the extension the type, has
    // not run during a first launch.
    services_.extension->setSharedPreferences(type.value_or(""), CryptoHelper::getDeviceID());
    TimePickerModel::saveTimeStampForKey(TimePickerModel::kLastBackupTimeStampKey);
    isPerformingFirstInstallation_ = false;
    containerView_->setHidden(false);
    containerView_->setAlpha(0);
    isLocked_ = false;
    setDefaultUpgradeVersionValues();
    post(kLockDoorWillOpenNotification);
    std::weak_ptr<DoorViewController> weak = self();
    // The interface fades in only after the workflow has gone, since the fade would be hidden
    // behind it.
    dismissViewControllerAnimated(true, [weak] {
        auto door = weak.lock();
        if (!door) return;
        door->firstInstallationController_.reset();
        platform::UIView::animateWithDuration(
            kOpeningFade,
            [weak] {
                if (auto d = weak.lock()) {
                    d->loginView_->setAlpha(0);
                    d->containerView_->setAlpha(1.0);
                }
            },
            [weak](bool) {
                auto d = weak.lock();
                if (!d) return;
                // Locked again during the fade: the door stays closed.
                if (!d->isLocked_) d->loginView_->setHidden(true);
                const auto& services = d->services_;
                services.awaiting->showActivityStatusBack();
                // Files handed over during the set-up are offered now that
                // the vault is open, else a sharing link received meanwhile is
                // imported; the start-up prompts wait for an unlock.
                if (!d->isLocked_ && !services.handedOverFiles->promptImportOfWaitingFiles(d)) {
                    services.awaiting->importPendingSharingLink(d);
                }
                post(kRegisterForRemoteNotificationsNotification);
            });
    });
}

// ---- Recovery by the security questions ----

bool DoorViewController::askSecurityQuestions() {
    // The door owns the recovery, and the recovery holds the door weakly as its host, so the two
    // do not keep each other alive.
    if (!recovery_) recovery_ = std::make_shared<DoorPasswordRecovery>(std::dynamic_pointer_cast<DoorPasswordRecovery::Host>(self()));
    // The recovery's screens carry their own titles where the logo stands.
    kestrinLogo_->setHidden(true);
    recovery_->askSecurityQuestions();
    return true;
}

// This and the other reports of the recovery screens are dropped when recovery_ is null, as after
// the recovery has ended.
void DoorViewController::secretQuestionsDidSucceedToRetrievePassword(const std::string& password) {
    if (recovery_) recovery_->secretQuestionsDidSucceedToRetrievePassword(password);
}

void DoorViewController::secretQuestionsDidSetupWithQuestion1(const std::string& question1, const std::string& answer1,
                                                              const std::string& question2,
                                                              const std::string& answer2) {
    if (recovery_) recovery_->secretQuestionsDidSetupWithQuestion1(question1, answer1, question2, answer2);
}

void DoorViewController::secretQuestionsDidCancel() {
    if (!recovery_) return;
    recovery_->secretQuestionsDidCancel();
    // Back on the login screen: the recovery is over.
    if (!recovery_->isRunning()) {
        recovery_.reset();
        kestrinLogo_->setHidden(false);
        kestrinLogo_->setAlpha(1.0);
    }
}

void DoorViewController::backupAuthenticationControllerUserDidEnterBackupPasswordWithPasswordTypeForFilePath(
    BackupAuthenticationViewController& controller, const std::string& entry, const std::string&,
    const std::string& filePath) {
    HandedBackupRestore::restoreWithEntry(controller.sharedAs<BackupAuthenticationViewController>(), entry, filePath,
                                          sharedAs<DoorViewController>());
}

void DoorViewController::loginTypeViewControllerDidChoosePasswordType(const std::string& passwordType) {
    if (recovery_) recovery_->loginTypeViewControllerDidChoosePasswordType(passwordType);
}

void DoorViewController::userDidSetupPassword(const std::string& password) {
    if (recovery_) recovery_->userDidSetupPassword(password);
}

void DoorViewController::userDidCancelPasswordSetup() {
    if (recovery_) recovery_->userDidCancelPasswordSetup();
}

void DoorViewController::presentTouchIDAlert() {
    if (recovery_) recovery_->presentTouchIDAlert();
}

// Leaves loginController_ null, and openLoginControllerAfterPasswordDidChange takes that as the
// sign to build a screen for the type stored by then.
void DoorViewController::releaseLoginController() {
    if (!loginController_) return;
    loginController_->setDelegate(nullptr);
    loginController_->view()->removeFromSuperview();
    loginController_->removeFromParentViewController();
    loginController_.reset();
}

// Alerts go to the topmost screen, since a controller that is already presenting cannot present
// another; the door itself stands in when none is found.
std::shared_ptr<platform::UIViewController> DoorViewController::recoveryPresenter() {
    auto top = Utils::topViewController();
    return top ? top : self();
}

std::shared_ptr<SecretQuestionsViewControllerDelegate> DoorViewController::questionsDelegate() { return self(); }
std::shared_ptr<ChooseLoginTypeViewControllerDelegate> DoorViewController::chooserDelegate() { return self(); }
std::shared_ptr<LoginControllerDelegate> DoorViewController::loginDelegate() { return self(); }

void DoorViewController::recoveryDidEnd(const std::optional<std::string>& newPassword) {
    openLoginControllerAfterPasswordDidChange(newPassword);
}

// Ends a recovery, successful or not, by fading from its last screen to the login screen. With a
// code the usual unlock follows; without one the login screen waits for the user and the door
// stays closed.
void DoorViewController::openLoginControllerAfterPasswordDidChange(const std::optional<std::string>& password) {
    if (loginController_) {
        loginController_->setMode(LoginController::Unlock);
        loginController_->resetLoginController();
    } else {
        initPasswordController();
        // The new screen starts transparent, or it would appear at once over the recovery screen
        // instead of fading in.
        if (loginController_) loginController_->view()->setAlpha(0);
    }
    kestrinLogo_->setHidden(false);
    kestrinLogo_->setAlpha(1.0);
    auto outgoing = recovery_ ? recovery_->visibleView() : nullptr;
    auto incoming = loginController_ ? loginController_->view() : nullptr;
    if (incoming && incoming->superview() != loginControllerContainerView_) {
        incoming->setFrame(loginControllerContainerView_->bounds());
        loginControllerContainerView_->addSubview(incoming);
    }
    std::weak_ptr<DoorViewController> weak = self();
    // A copy of its own is needed: the recovery wipes the text it passed as soon as this call
    // returns, well before the fade ends.
    auto held = password ? std::make_shared<std::string>(*password) : nullptr;
    platform::UIView::animateWithDuration(
        DoorPasswordRecovery::kFadeDuration,
        [outgoing, incoming] {
            if (outgoing) outgoing->setAlpha(0);
            if (incoming) incoming->setAlpha(1.0);
        },
        [weak, held](bool) {
            auto door = weak.lock();
            if (!door) return;
            // Waits for the end of the fade, because the outgoing view belongs to one of these
            // screens. The recovery is released next, before the unlock starts.
            if (door->recovery_) door->recovery_->removeScreens();
            door->recovery_.reset();
            if (!held) return;
            // The usual unlock with the new passcode: log-in, thumbnails, opening.
            door->userDidAuthenticateWithPassword(*held);
            // Wiped after the unlock call has returned, since that call reads the code through a
            // reference to this same text.
            secureZero(held->data(), held->size());
        });
}

}  // namespace kestrin
