#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIApplicationDelegate.h"
#include "shell/OpenURLRouter.h"
#include "shell/ShellDependencies.h"

namespace platform {
class BackendInstallation;
class CKPushReceiver;
class DDFileLogger;
class DDTTYLogger;
class NotificationObserver;
class UIViewController;
}  // namespace platform

namespace kestrin {

class AutoLockTimers;
class LaunchScreenCover;
class mainWindow;

// The application delegate, one for the life of the process: runs the
// start-up that prepares every service before the first screen and puts the
// lock door into the main window, routes URLs and remote notifications,
// reacts to the lifecycle (the idle and background lock, the cover), and
// blocks input around long operations. Main thread.
class AppDelegateIOS : public platform::UIApplicationDelegate,
                       public std::enable_shared_from_this<AppDelegateIOS> {
public:
    static constexpr const char* kIpadDoorIdentifier = "DoorViewControlleriPad";
    // The device names that arm the one-time greeting hold this word.
    static constexpr const char* kGreetingWord = "tarsell";
    static constexpr const char* kGreetingText = "Don't panic.";
    static constexpr double kGreetingDuration = 2.0;
    // The channels the push installation subscribes to.
    static constexpr const char* kMarketingChannel = "marketing";
    static constexpr const char* kAppChannel = "Kestrin_iOS";

    // `services`: what the start-up, the lifecycle, the lock timers, the URL
    // router and the door (made from the registered screens) call.
    // `consoleLogging`: whether the start-up may add the console log output
    // (not while the terminal front end draws screens on the console).
    explicit AppDelegateIOS(ShellDependencies services, bool consoleLogging = false);
    ~AppDelegateIOS() override;

    // ---- Platform delegate ----
    bool applicationDidFinishLaunchingWithOptions(platform::UIApplication& application,
                                                  const platform::Value& options) override;
    bool applicationOpenURLSourceApplicationAnnotation(platform::UIApplication& application, const std::string& url,
                                                       const std::string& sourceApplication,
                                                       const platform::Value& annotation) override;
    void applicationWillResignActive(platform::UIApplication& application) override;
    void applicationDidEnterBackground(platform::UIApplication& application) override;
    void applicationWillEnterForeground(platform::UIApplication& application) override;
    void applicationDidBecomeActive(platform::UIApplication& application) override;
    void applicationWillTerminate(platform::UIApplication& application) override;
    platform::UIInterfaceOrientationMask applicationSupportedInterfaceOrientationsForWindow(
        platform::UIApplication& application, platform::UIWindow* window) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(platform::UIApplication& application,
                                                                     const platform::Bytes& token) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(platform::UIApplication& application,
                                                                     const platform::Error& error) override;
    void applicationDidReceiveRemoteNotification(platform::UIApplication& application,
                                                 const platform::Value& payload) override;
    std::shared_ptr<platform::UIWindow> window() const override;

    // ---- Own operations ----
    std::shared_ptr<platform::UIViewController> mainViewController() const { return mainViewController_; }
    bool touchScreenDisabled() const { return touchScreenDisabled_; }
    // Block or let through every event; the screen does not dim while blocked.
    void disableTouchScreen();
    void enableTouchScreen();
    void resetIdleTimer();
    void invalidateIdleTimer();
    void autolock();
    void configureAppForBackgroundModes();
    void showLaunchScreen();
    void hideLaunchScreen();
    void didPasteBoardCleared();
    void registerRemoteNotifications();
    bool isBackgrounded() const;
    bool isLaunchScreenVisible() const;
    const std::shared_ptr<AutoLockTimers>& timers() const { return timers_; }
    const std::shared_ptr<LaunchScreenCover>& cover() const { return cover_; }
    // The backend's installation record of this device, made when the first
    // device token comes (null before); the token and the push channels are
    // saved into it in the background.
    const std::shared_ptr<platform::BackendInstallation>& installation() const { return installation_; }
    // The log file output made at launch (it stays added to the logging framework).
    const std::shared_ptr<platform::DDFileLogger>& fileLogger() const { return fileLogger_; }
    // Answered to the crash-report client: the log a crash report carries
    // (the newest characters of the log files), nothing when there is none.
    std::optional<std::string> applicationLogForCrashManager() const;

private:
    void initNotifications();
    void initMainWindow();
    void preloadKeyboard();
    void startCloudPushes();
    void h2g2();
    void startOnceShown();
    void observe(const char* name, void (AppDelegateIOS::*operation)());

    ShellDependencies services_;
    OpenURLRouter router_;
    bool consoleLogging_;
    std::shared_ptr<mainWindow> window_;
    std::shared_ptr<platform::UIViewController> mainViewController_;
    std::shared_ptr<AutoLockTimers> timers_;
    std::shared_ptr<LaunchScreenCover> cover_;
    std::shared_ptr<platform::DDFileLogger> fileLogger_;
    std::shared_ptr<platform::DDTTYLogger> consoleLogger_;
    std::shared_ptr<platform::CKPushReceiver> cloudPushes_;
    std::shared_ptr<platform::BackendInstallation> installation_;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
    bool touchScreenDisabled_ = false;
    bool canH2G2_ = false;
    bool startedOnceShown_ = false;
};

}  // namespace kestrin
