#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/UIInterfaceOrientation.h"
#include "platform/uikit/UIResponder.h"

namespace platform {

class UIApplicationDelegate;
class UIView;
class UIWindow;
class UIEvent;
class NSTimer;

inline constexpr const char* UIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
inline constexpr const char* UIContentSizeCategoryDidChangeNotification = "UIContentSizeCategoryDidChangeNotification";

enum class UIApplicationState { Active = 0, Inactive, Background };

using UIBackgroundTaskIdentifier = unsigned long;
inline constexpr UIBackgroundTaskIdentifier UIBackgroundTaskInvalid = 0;

using UIUserNotificationType = unsigned;
inline constexpr UIUserNotificationType UIUserNotificationTypeBadge = 1 << 0;
inline constexpr UIUserNotificationType UIUserNotificationTypeSound = 1 << 1;
inline constexpr UIUserNotificationType UIUserNotificationTypeAlert = 1 << 2;

// The application: its delegate and state, the windows, background tasks,
// URLs handed in and out, idle timer, badge, remote-notification registration
// and the status bar. One shared instance per process (a subclass may be
// installed by UIApplicationMain). Main thread only.
class UIApplication : public UIResponder {
public:
    UIApplication();
    ~UIApplication() override;

    // The shared application, made on first use.
    static std::shared_ptr<UIApplication> sharedApplication();
    static void setSharedApplication(std::shared_ptr<UIApplication> application);
    // Drops the shared application and everything it holds (tests).
    static void resetSharedApplication();

    std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    UIApplicationState applicationState() const { return state_; }

    // The lifecycle, as the system drives it (the terminal and tests call these).
    // Launch: will/did finish launching, then active.
    bool launchWithOptions(const Value& options = {});
    void resignActive();
    void becomeActive();
    // Inactive, then background: starts the background time of the tasks.
    void enterBackground();
    // Back to the foreground and active.
    void enterForeground();
    // Tells the delegate and stops the main run loop.
    void terminate();
    void simulateMemoryWarning();

    // Windows.
    std::shared_ptr<UIWindow> keyWindow() const { return keyWindow_.lock(); }
    const std::vector<std::shared_ptr<UIWindow>>& windows() const { return windows_; }

    // Events: drops them while ignoring interaction events, else hands them to
    // their window (touches) or the key window.
    virtual void sendEvent(const UIEvent& event);
    void beginIgnoringInteractionEvents() { ++ignoring_; }
    void endIgnoringInteractionEvents() { if (ignoring_ > 0) --ignoring_; }
    bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

    // Background tasks: in the background each has 180 s (on platform::Clock);
    // then its expiry handler runs on the main queue.
    UIBackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
    void endBackgroundTask(UIBackgroundTaskIdentifier identifier);
    double backgroundTimeRemaining() const;
    std::vector<UIBackgroundTaskIdentifier> runningBackgroundTasks() const;
    static constexpr double kBackgroundTimeAllowed = 180;

    // URLs going out: recorded; answers whether an app takes the scheme.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    // Which schemes other apps take (http, https, mailto, tel, sms by default).
    void setCanOpenURLScheme(const std::string& scheme, bool canOpen);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    // A URL coming in from another app: goes to the delegate.
    bool handleOpenURL(const std::string& url, const std::string& sourceApplication = {},
                       const Value& annotation = {});

    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
    long applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(long badge) { badge_ = badge; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool on) { networkActivity_ = on; }

    // Remote notifications: the registration is recorded and answered with a
    // device token on the main queue.
    void registerForRemoteNotifications();
    bool isRegisteredForRemoteNotifications() const { return registeredForRemote_; }
    void registerUserNotificationSettings(UIUserNotificationType types);
    UIUserNotificationType currentUserNotificationTypes() const { return notificationTypes_; }
    // A remote notification arriving: goes to the delegate.
    void receiveRemoteNotification(const Value& payload);

    // Status bar.
    UIStatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(UIStatusBarStyle style, bool animated = false);
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, UIStatusBarAnimation animation = UIStatusBarAnimation::None);
    // The status bar's own view (made on first use, kept by the application).
    std::shared_ptr<UIView> statusBarView();
    UIInterfaceOrientation statusBarOrientation() const { return orientation_; }
    // Turns the interface (windows take the new screen bounds; root controllers
    // hear viewWillTransitionToSize).
    void setStatusBarOrientation(UIInterfaceOrientation orientation);

    // The user's preferred text size (UIFont.h); Large until changed. Setting
    // another one posts UIContentSizeCategoryDidChangeNotification.
    const std::string& preferredContentSizeCategory() const { return contentSizeCategory_; }
    void setPreferredContentSizeCategory(const std::string& category);

    // For windows: visibility and key status.
    void windowVisibilityChanged(const std::shared_ptr<UIWindow>& window, bool visible);
    void setKeyWindow(const std::shared_ptr<UIWindow>& window);

private:
    void startExpiryTimers();
    void stopExpiryTimers();

    std::shared_ptr<UIApplicationDelegate> delegate_;
    UIApplicationState state_ = UIApplicationState::Inactive;
    std::vector<std::shared_ptr<UIWindow>> windows_;
    std::weak_ptr<UIWindow> keyWindow_;
    int ignoring_ = 0;

    struct BackgroundTask {
        std::function<void()> expiration;
        std::shared_ptr<NSTimer> timer;
    };
    std::map<UIBackgroundTaskIdentifier, BackgroundTask> tasks_;
    UIBackgroundTaskIdentifier nextTask_ = 1;
    double backgroundSince_ = 0;

    std::vector<std::string> openedURLs_;
    std::map<std::string, bool> schemes_;
    bool idleTimerDisabled_ = false;
    long badge_ = 0;
    bool networkActivity_ = false;
    bool registeredForRemote_ = false;
    UIUserNotificationType notificationTypes_ = 0;
    UIStatusBarStyle statusBarStyle_ = UIStatusBarStyle::Default;
    bool statusBarHidden_ = false;
    std::shared_ptr<UIView> statusBarView_;
    UIInterfaceOrientation orientation_ = UIInterfaceOrientation::Portrait;
    std::string contentSizeCategory_ = "UICTContentSizeCategoryL";
};

}  // namespace platform
