/*
 * Drives the shared UIApplication through launch, background, foreground and termination, and
 * checks what its delegate and the notification centre hear. The delegate writes its callbacks to
 * a log, so a test can compare both content and order. Work that happens later, such as task
 * expiry or the arrival of a push token, is brought about by settle, and the tests check the state
 * before and after it. The remaining tests cover URLs, notification settings and the way screen
 * and status bar follow the device.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIScreen.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;
using Log = std::vector<std::string>;

// Lifecycle calls, URLs and pushes share one log, so their relative order is kept. The device
// token is bytes and goes to its own field.
class RecordingDelegate : public UIApplicationDelegate {
public:
    Log log;
    Bytes token;
    bool applicationDidFinishLaunchingWithOptions(UIApplication&, const Value&) override {
        log.push_back("didFinishLaunching");
        return true;
    }
    void applicationWillResignActive(UIApplication&) override { log.push_back("willResignActive"); }
    void applicationDidEnterBackground(UIApplication&) override { log.push_back("didEnterBackground"); }
    void applicationWillEnterForeground(UIApplication&) override { log.push_back("willEnterForeground"); }
    void applicationDidBecomeActive(UIApplication&) override { log.push_back("didBecomeActive"); }
    bool applicationOpenURLSourceApplicationAnnotation(UIApplication&, const std::string& url, const std::string& source,
                                                       const Value&) override {
        // URL and source are joined into one entry, so a single comparison checks both arguments.
        log.push_back("open " + url + " from " + source);
        return true;
    }
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const Bytes& t) override {
        token = t;
    }
    void applicationDidReceiveRemoteNotification(UIApplication&, const Value& payload) override {
        // Only the type is logged: a payload whose type is "push" gives the entry "push push".
        log.push_back("push " + payload["type"].stringOr());
    }
};

class UIApplicationTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        app = UIApplication::sharedApplication();
        delegate = std::make_shared<RecordingDelegate>();
        // The fixture keeps its own reference, so the delegate lives as long as the test does,
        // however the application holds it.
        app->setDelegate(delegate);
    }
    std::shared_ptr<UIApplication> app;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(UIApplicationTest, LifecycleCallsAndNotificationsInOrder) {
    Log posted;
    std::vector<std::shared_ptr<NotificationObserver>> tokens;
    // The observers are added before the launch because launching already posts DidBecomeActive.
    // Four names therefore give five entries: that one comes again on the return to the
    // foreground.
    for (const char* name : {UIApplicationWillResignActiveNotification, UIApplicationDidEnterBackgroundNotification,
                             UIApplicationWillEnterForegroundNotification, UIApplicationDidBecomeActiveNotification}) {
        tokens.push_back(NSNotificationCenter::defaultCenter().addObserverForName(
            name, nullptr, [&posted](const NSNotification& n) { posted.push_back(n.name); }));
    }
    EXPECT_TRUE(app->launchWithOptions());
    EXPECT_EQ(app->applicationState(), UIApplicationState::Active);
    app->enterBackground();
    EXPECT_EQ(app->applicationState(), UIApplicationState::Background);
    app->enterForeground();
    // The delegate has six entries against five posted, since didFinishLaunching has no observer
    // here.
    EXPECT_EQ(delegate->log, (Log{"didFinishLaunching", "didBecomeActive", "willResignActive", "didEnterBackground",
                                  "willEnterForeground", "didBecomeActive"}));
    EXPECT_EQ(posted, (Log{UIApplicationDidBecomeActiveNotification, UIApplicationWillResignActiveNotification,
                           UIApplicationDidEnterBackgroundNotification, UIApplicationWillEnterForegroundNotification,
                           UIApplicationDidBecomeActiveNotification}));
}

// Defaults left to the background writer are on disk once the application
// has terminated, not some time after.
TEST_F(UIApplicationTest, TerminatingWritesTheDefaultsLeftForLater) {
    std::atomic<int> writes{0};
    // The hook serves as a counter of file writes; its result of 0 lets each rename go ahead. The
    // counter is atomic because the write may come from the background writer's thread.
    NSFileManager::setFaultBeforeRename([&writes](const std::filesystem::path&) {
        ++writes;
        return 0;
    });
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObjectWritingLater(Value("hint"), "later");
    defaults->synchronizeInBackground();
    app->terminate();
    // There is no settle before this check, so the write must be finished when terminate returns.
    // A count of exactly 1 also rules out a second write of the same defaults.
    EXPECT_EQ(writes, 1);
    // The hook refers to the local counter and must be removed before that counter goes out of
    // scope.
    NSFileManager::setFaultBeforeRename({});
}

TEST_F(UIApplicationTest, BackgroundTasksExpireAfterTheirTimeUnlessEnded) {
    app->launchWithOptions();
    int expired = 0;
    UIBackgroundTaskIdentifier task = UIBackgroundTaskInvalid;
    // The handler captures task by reference because the identifier is known only once this call
    // has returned. By the time the handler runs, the variable holds the real value, and ending
    // the task there empties the list checked at the end.
    task = app->beginBackgroundTaskWithExpirationHandler([&] {
        ++expired;
        app->endBackgroundTask(task);
    });
    // This handler would raise the same counter. The final count of 1 shows that a task ended in
    // time does not expire.
    auto ended = app->beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
    EXPECT_NE(task, UIBackgroundTaskInvalid);
    settle(500);
    EXPECT_EQ(expired, 0);  // no background time runs while active
    app->enterBackground();
    EXPECT_DOUBLE_EQ(app->backgroundTimeRemaining(), 180);
    app->endBackgroundTask(ended);
    // The limit is 180: after 179 nothing has expired, and 2 more make 181, which is past it.
    settle(179);
    EXPECT_EQ(expired, 0);
    settle(2);
    EXPECT_EQ(expired, 1);
    EXPECT_TRUE(app->runningBackgroundTasks().empty());
    EXPECT_DOUBLE_EQ(app->backgroundTimeRemaining(), 0);
}

TEST_F(UIApplicationTest, ReturningToTheForegroundStopsTheExpiry) {
    app->launchWithOptions();
    int expired = 0;
    auto task = app->beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
    app->enterBackground();
    settle(100);
    app->enterForeground();
    // 100 in the background and 200 after the return make 300, well past the limit of 180. The
    // handler would have run if coming back had not stopped the countdown.
    settle(200);
    EXPECT_EQ(expired, 0);
    app->endBackgroundTask(task);
}

TEST_F(UIApplicationTest, UrlsOutAreRecordedUrlsInGoToTheDelegate) {
    EXPECT_TRUE(app->openURL("https://example.com/page"));
    EXPECT_FALSE(app->canOpenURL("fb://profile"));
    // A refused URL is not recorded, which is why openedURLs holds two entries after three calls
    // to openURL.
    EXPECT_FALSE(app->openURL("fb://profile"));
    app->setCanOpenURLScheme("fb", true);
    // The scheme is matched without regard to case, while the recorded URL keeps its spelling.
    EXPECT_TRUE(app->openURL("FB://profile"));
    EXPECT_EQ(app->openedURLs(), (std::vector<std::string>{"https://example.com/page", "FB://profile"}));
    EXPECT_TRUE(app->handleOpenURL("kestrin://sharing/import?objectId=1", "com.mail"));
    EXPECT_EQ(delegate->log.back(), "open kestrin://sharing/import?objectId=1 from com.mail");
}

TEST_F(UIApplicationTest, RemoteNotificationRegistrationAnswersWithATokenLater) {
    app->registerForRemoteNotifications();
    EXPECT_TRUE(app->isRegisteredForRemoteNotifications());
    // The token must not arrive inside the registering call. It is still empty here and has its 32
    // bytes only after settle.
    EXPECT_TRUE(delegate->token.empty());
    settle();
    EXPECT_EQ(delegate->token.size(), 32u);
    app->registerUserNotificationSettings(UIUserNotificationTypeAlert | UIUserNotificationTypeBadge);
    EXPECT_EQ(app->currentUserNotificationTypes(), UIUserNotificationTypeAlert | UIUserNotificationTypeBadge);
    Value payload;
    payload.set("type", "push");
    app->receiveRemoteNotification(payload);
    EXPECT_EQ(delegate->log.back(), "push push");
    app->setApplicationIconBadgeNumber(3);
    app->setIdleTimerDisabled(true);
    EXPECT_EQ(app->applicationIconBadgeNumber(), 3);
    EXPECT_TRUE(app->isIdleTimerDisabled());
}

TEST_F(UIApplicationTest, DeviceAndScreenFollowTheProfileAndTheOrientation) {
    EXPECT_EQ(UIScreen::mainScreen()->bounds(), CGRectMake(0, 0, 375, 667));
    EXPECT_EQ(UIDevice::currentDevice()->userInterfaceIdiom(), UIUserInterfaceIdiom::Phone);
    EXPECT_EQ(UIDevice::currentDevice()->systemName(), "iOS");
    useTablet();
    EXPECT_EQ(UI_USER_INTERFACE_IDIOM(), UIUserInterfaceIdiom::Pad);
    auto root = std::make_shared<UIViewController>();
    auto window = showInWindow(root);
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientation::LandscapeLeft);
    // Device and interface use opposite names for the same position: a device turned to
    // LandscapeLeft shows its interface in LandscapeRight.
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientation::LandscapeRight);
    EXPECT_EQ(UIScreen::mainScreen()->bounds(), CGRectMake(0, 0, 1024, 768));
    EXPECT_EQ(root->view()->bounds().size, (CGSize{1024, 768}));
    // The device object is shared, so it is turned upright again for the tests that follow.
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientation::Portrait);
}

}  // namespace
}  // namespace kestrin::test
