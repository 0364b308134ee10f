#include "shell/AppDelegateIOS.h"

#include <algorithm>
#include <cctype>

#include "common/SystemVersionManager.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/BackendInstallation.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/cloudkit/CKPushReceiver.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIView.h"
#include "settings/PasteBaordManager.h"
#include "shell/ActivityTrackerLock.h"
#include "shell/AppComposition.h"
#include "shell/AppStartup.h"
#include "shell/AutoLockTimers.h"
#include "shell/AwaitingServices.h"
#include "common/DoorNotifications.h"
#include "shell/DoorViewController.h"
#include "shell/ExtensionHandOver.h"
#include "shell/FirstLaunchState.h"
#include "shell/LaunchScreenCover.h"
#include "shell/LoggingSetup.h"
#include "shell/NotificationBinding.h"
#include "shell/RecordingServiceClient.h"
#include "shell/RemoteNotificationRouter.h"
#include "shell/StartUpServices.h"
#include "shell/mainWindow.h"
#include "sync/cloudkit/AAPLCloudManager.h"
#include "ui/browse/StoryboardNames.h"
#include "ui/common/AdvancedTableViewController.h"
#include "ui/common/UIViewController+util.h"

namespace kestrin {

namespace {

// Logs a failed save of the push installation with the service's message
// only (never the token or the record's secret); the user is told nothing.
platform::BackendInstallation::Completion logPushFailure(const char* what) {
    return [what](bool succeeded, const std::optional<platform::Error>& error) {
        if (succeeded) return;
        DDLogWarn("The push installation could not {}: {}", what,
                  error ? platform::BackendError::message(*error) : std::string("no answer"));
    };
}

bool deviceNameHoldsGreetingWord() {
    std::string name = platform::UIDevice::currentDevice()->name();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name.find(AppDelegateIOS::kGreetingWord) != std::string::npos;
}

}  // namespace

AppDelegateIOS::AppDelegateIOS(ShellDependencies services, bool consoleLogging)
    : services_(std::move(services)),
      router_(services_.handedOverFiles, services_.awaiting),
      consoleLogging_(consoleLogging) {}

// The log outputs stay with the logging framework for the life of the process.
AppDelegateIOS::~AppDelegateIOS() { observers_.clear(); }

bool AppDelegateIOS::applicationDidFinishLaunchingWithOptions(platform::UIApplication&, const platform::Value&) {
    const auto& startUp = services_.startUp;
    std::weak_ptr<AppDelegateIOS> weak = weak_from_this();
    cover_ = std::make_shared<LaunchScreenCover>();
    timers_ = std::make_shared<AutoLockTimers>(
        [weak] {
            if (auto self = weak.lock()) self->showLaunchScreen();
        },
        services_.activityTracker, services_.pasteboard);

    startUp->initDefaultImageSearchEngine();
    fileLogger_ = initLogging();
    services_.awaiting->initDropBoxKey();
    services_.awaiting->startActivityStatusManager();
    canH2G2_ = deviceNameHoldsGreetingWord();
    // The window exists from here on so that the keyboard can be loaded.
    window_ = std::make_shared<mainWindow>();
    window_->setAppDelegate(shared_from_this());
    preloadKeyboard();
    // The maker's messages are fetched once the first screen is up (see
    // applicationDidBecomeActive): a start that ends at once loads no network.
    initNotifications();
    // Lost user defaults never send an installed vault to the first launch:
    // decided before the door is made.
    FirstLaunchState::restoreForInstalledVault();
    // The door's background is read while the fonts load, which the door's
    // texts wait for.
    DoorViewController::background();
    initMainWindow();
    platform::UIApplication::sharedApplication()->setStatusBarStyle(platform::UIStatusBarStyle::LightContent);
    platform::UIApplication::sharedApplication()->setStatusBarHidden(false, platform::UIStatusBarAnimation::Fade);
    startUp->setAppearanceDefaults();
    if (startUp->needToMoveCachedFilesToSharedContainer()) startUp->moveCacheFilesToSharedContainer();
    AppStartup::startKestrinComponents(services_.runRecord.get());
    startUp->updateCategoriesLocalization();

    // The outside services are stand-ins that record and never send. The
    // crash client gets no user name or e-mail: the device's name identifies
    // its owner.
    const auto crashReports = RecordingServiceClient::crashReports();
    crashReports->record(std::string("configure:") + OpenURLRouter::kCrashClientAppIdentifier);
    crashReports->record("sendAutomatically");
    crashReports->record("start");
    if (consoleLogging_) consoleLogger_ = addConsoleLogging();
    RecordingServiceClient::backend()->record("initialize");
    platform::UIApplication::sharedApplication()->registerForRemoteNotifications();
    RecordingServiceClient::analytics()->record("trackUncaughtExceptions");
    RecordingServiceClient::analytics()->record("dispatchInterval:20");
    RecordingServiceClient::attribution()->record("currency:USD");

    startUp->startPasteboardManager();
    startUp->updateCategoriesLocalization();
    if (services_.activityTracker->isActivityTrackerRegistered()) services_.activityTracker->startBluetoothCentral();
    return true;
}

void AppDelegateIOS::startCloudPushes() {
    // The record service's pushes for this device, those that came while the
    // app was not running first, go to the remote-notification entry.
    platform::Error error;
    cloudPushes_ = platform::CKPushReceiver::start(
        AAPLCloudManager::kCloudKitContainerIdentifier,
        [weak = weak_from_this()](const platform::Value& payload) {
            if (auto self = weak.lock()) {
                self->applicationDidReceiveRemoteNotification(*platform::UIApplication::sharedApplication(), payload);
            }
        },
        &error);
    if (!cloudPushes_) DDLogInfo("No cloud pushes for this device: {}", error.localizedDescription());
}

void AppDelegateIOS::preloadKeyboard() {
    auto field = std::make_shared<platform::UITextField>();
    window_->addSubview(field);
    field->becomeFirstResponder();
    field->resignFirstResponder();
    field->removeFromSuperview();
}

void AppDelegateIOS::observe(const char* name, void (AppDelegateIOS::*operation)()) {
    observers_.push_back(observeNotification(weak_from_this(), name, operation));
}

void AppDelegateIOS::initNotifications() {
    observe(platform::UITextFieldTextDidChangeNotification, &AppDelegateIOS::resetIdleTimer);
    observe(platform::UITextViewTextDidChangeNotification, &AppDelegateIOS::resetIdleTimer);
    observe(kResetIdleTimerNotification, &AppDelegateIOS::resetIdleTimer);
    observe(PasteBaordManager::kPasteBoardClearedNotification, &AppDelegateIOS::didPasteBoardCleared);
    observe(kDisableTouchScreenNotification, &AppDelegateIOS::disableTouchScreen);
    observe(kEnableTouchScreenNotification, &AppDelegateIOS::enableTouchScreen);
    observe(kRegisterForRemoteNotificationsNotification, &AppDelegateIOS::registerRemoteNotifications);
}

void AppDelegateIOS::initMainWindow() {
    window_->makeKeyAndVisible();
    AppComposition::registerScreens(services_);
    auto storyboard = platform::UIStoryboard::storyboardWithName(kMainStoryboard);
    if (!storyboard) return;
    mainViewController_ = SystemVersionManager::isIpad()
                              ? storyboard->instantiateViewControllerWithIdentifier(kIpadDoorIdentifier)
                              : storyboard->instantiateInitialViewController();
    window_->setRootViewController(mainViewController_);
}

std::shared_ptr<platform::UIWindow> AppDelegateIOS::window() const { return window_; }

bool AppDelegateIOS::applicationOpenURLSourceApplicationAnnotation(platform::UIApplication&, const std::string& url,
                                                                   const std::string& sourceApplication,
                                                                   const platform::Value&) {
    router_.openURL(url, sourceApplication);
    return true;
}

void AppDelegateIOS::applicationWillResignActive(platform::UIApplication&) { DDLogInfo("Will resign active."); }

void AppDelegateIOS::applicationDidEnterBackground(platform::UIApplication&) {
    DDLogInfo("Did enter background.");
    invalidateIdleTimer();
    if (platform::NSUserDefaults::standardUserDefaults()->boolForKey(kIsNotFirstLaunchKey)) {
        configureAppForBackgroundModes();
        services_.extension->exportAllItemsDictionaryForExtension();
    }
}

void AppDelegateIOS::applicationWillEnterForeground(platform::UIApplication&) {
    DDLogInfo("Will enter foreground.");
}

void AppDelegateIOS::applicationDidBecomeActive(platform::UIApplication&) {
    DDLogInfo("Did become active.");
    if (!timers_) return;
    if (timers_->isBackgrounded()) services_.awaiting->manageiCloudAvailabilityAndAccountChange();
    timers_->becameActive();
    hideLaunchScreen();
    h2g2();
    timers_->setBackgrounded(false);
    startOnceShown();
}

void AppDelegateIOS::startOnceShown() {
    // The first activation puts the first screen up; what that screen does not
    // need starts on the main queue's next turn, after the screen is drawn and
    // after whatever the launch queued: the cloud pushes are watched (those
    // that came while the app was not running handed over first), then the
    // maker's messages are fetched. A process that quits right after its
    // launch does neither: its pushes wait in the inbox for the next start, as
    // pushes that come while the app is not running do, and it never loads the
    // network library. The start-up never waits for them.
    if (startedOnceShown_) return;
    startedOnceShown_ = true;
    platform::MainRunLoop::enqueue([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->startCloudPushes();
            self->services_.startUp->downloadRemoteMessages();
        }
    });
}

void AppDelegateIOS::applicationWillTerminate(platform::UIApplication&) {
    // No push is handed over any more (one that comes now waits in the inbox
    // for the next start); the kernel lets go of the inbox's watch while the
    // app ends.
    if (cloudPushes_) cloudPushes_->stop();
    services_.activityTracker->stopBluetoothScanning();
    services_.extension->exportAllItemsDictionaryForExtension();
}

platform::UIInterfaceOrientationMask AppDelegateIOS::applicationSupportedInterfaceOrientationsForWindow(
    platform::UIApplication&, platform::UIWindow*) {
    return platform::UIInterfaceOrientationMaskAll;
}

void AppDelegateIOS::applicationDidRegisterForRemoteNotificationsWithDeviceToken(platform::UIApplication&,
                                                                                 const platform::Bytes& token) {
    DDLogInfo("Registered for Push notifications with token: {}", platform::BackendInstallation::deviceTokenText(token));
    // The installation the keychain names, read once a token first comes.
    if (!installation_) installation_ = std::make_shared<platform::BackendInstallation>();
    installation_->setDeviceTokenFromData(token);
    installation_->saveInBackground(logPushFailure("be saved"));
    installation_->subscribeToChannelInBackground(kMarketingChannel, logPushFailure("subscribe to a channel"));
    installation_->subscribeToChannelInBackground(kAppChannel, logPushFailure("subscribe to a channel"));
}

void AppDelegateIOS::applicationDidFailToRegisterForRemoteNotificationsWithError(platform::UIApplication&,
                                                                                 const platform::Error&) {
    DDLogInfo("Push subscription failed");
}

void AppDelegateIOS::applicationDidReceiveRemoteNotification(platform::UIApplication&,
                                                             const platform::Value& payload) {
    RemoteNotificationRouter::didReceiveRemoteNotification(payload);
}

void AppDelegateIOS::disableTouchScreen() {
    touchScreenDisabled_ = true;
    platform::UIApplication::sharedApplication()->setIdleTimerDisabled(true);
}

void AppDelegateIOS::enableTouchScreen() {
    touchScreenDisabled_ = false;
    platform::UIApplication::sharedApplication()->setIdleTimerDisabled(false);
}

void AppDelegateIOS::resetIdleTimer() {
    if (timers_) timers_->resetIdleTimer();
}
void AppDelegateIOS::invalidateIdleTimer() {
    if (timers_) timers_->invalidateIdleTimer();
}
void AppDelegateIOS::autolock() {
    if (timers_) timers_->autolock();
}
void AppDelegateIOS::configureAppForBackgroundModes() {
    if (timers_) timers_->configureAppForBackgroundModes();
}
void AppDelegateIOS::didPasteBoardCleared() {
    if (timers_) timers_->didPasteBoardCleared();
}
std::optional<std::string> AppDelegateIOS::applicationLogForCrashManager() const {
    if (!fileLogger_) return std::nullopt;
    fileLogger_->flush();
    return crashReportLog(fileLogger_->sortedLogFilePaths());
}

bool AppDelegateIOS::isBackgrounded() const { return timers_ && timers_->isBackgrounded(); }

void AppDelegateIOS::showLaunchScreen() {
    if (cover_) cover_->showLaunchScreen(window_);
}
void AppDelegateIOS::hideLaunchScreen() {
    if (cover_) cover_->hideLaunchScreen();
}
bool AppDelegateIOS::isLaunchScreenVisible() const { return cover_ && cover_->isLaunchScreenVisible(); }

void AppDelegateIOS::registerRemoteNotifications() {
    const auto application = platform::UIApplication::sharedApplication();
    application->registerUserNotificationSettings(platform::UIUserNotificationTypeBadge |
                                                  platform::UIUserNotificationTypeSound |
                                                  platform::UIUserNotificationTypeAlert);
    application->registerForRemoteNotifications();
}

void AppDelegateIOS::h2g2() {
    if (!canH2G2_) return;
    canH2G2_ = false;
    util::displayQuicklyText(std::string(kGreetingText), kGreetingDuration);
}

}  // namespace kestrin
