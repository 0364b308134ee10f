#include <set>
#include <string>
#include <vector>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIDevice.h"
#include "store/AuthenticationManagement.h"
#include "tests/shell/DoorAppFixture.h"

namespace kestrin::test {
namespace {

TEST_F(DoorAppTest, TheStartUpCallsItsServicesInOrder) {
    std::vector<std::string> calls;
    auto& hooks = services->slots;
    auto record = [&calls](const char* name) { return [&calls, name] { calls.push_back(name); }; };
    hooks.initDefaultImageSearchEngine = record("imageSearch");
    services->awaiting->initDropBoxKey = record("dropbox");
    services->awaiting->startActivityStatusManager = record("activityStatus");
    hooks.downloadRemoteMessages = record("remoteMessages");
    hooks.setAppearanceDefaults = record("appearance");
    hooks.needToMoveCachedFilesToSharedContainer = [&calls] {
        calls.push_back("needMove");
        return true;
    };
    hooks.moveCacheFilesToSharedContainer = record("moveCache");
    hooks.updateCategoriesLocalization = record("locale");
    hooks.startPasteboardManager = record("pasteboard");
    hooks.isActivityTrackerRegistered = [] { return true; };
    hooks.startBluetoothCentral = record("bluetooth");
    launch();
    // The maker's messages are asked for last, once the first screen is up.
    EXPECT_EQ(calls, (std::vector<std::string>{"imageSearch", "dropbox", "activityStatus", "appearance", "needMove",
                                               "moveCache", "locale", "pasteboard", "locale", "bluetooth",
                                               "remoteMessages"}));
    EXPECT_TRUE(platform::UIApplication::sharedApplication()->isRegisteredForRemoteNotifications());
    EXPECT_EQ(platform::UIApplication::sharedApplication()->statusBarStyle(), platform::UIStatusBarStyle::LightContent);
}

TEST_F(DoorAppTest, TheRemoteMessagesAreAskedForOnceTheFirstScreenIsUpAndOnlyOnce) {
    int asked = 0;
    services->slots.downloadRemoteMessages = [&asked] { ++asked; };
    // A process that ends right after its launch queues its end during the
    // launch, as the app does when it runs without a terminal.
    bool ended = false;
    auto quit = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        platform::UIApplicationDidFinishLaunchingNotification, nullptr, [&ended](const platform::NSNotification&) {
            platform::MainRunLoop::enqueue([&ended] {
                ended = true;
                platform::MainRunLoop::stop();
            });
        });
    auto application = std::make_shared<UIApplicationKestrin>();
    platform::UIApplication::setSharedApplication(application);
    app = std::make_shared<AppDelegateIOS>(services->dependencies());
    application->setDelegate(app);
    ASSERT_TRUE(application->launchWithOptions());
    door = std::dynamic_pointer_cast<DoorViewController>(app->mainViewController());
    ASSERT_TRUE(door);
    EXPECT_EQ(asked, 0) << "the launch itself sends nothing";
    platform::MainRunLoop::run();
    EXPECT_TRUE(ended);
    EXPECT_EQ(asked, 0) << "a process ending after its launch never asks";
    // A process that stays asks on the main queue's next turn, once.
    settle();
    EXPECT_EQ(asked, 1);
    run("background");
    run("foreground");
    unlock();
    EXPECT_EQ(asked, 1) << "later activations do not ask again at start-up";
}

TEST_F(DoorAppTest, LeavingHandsTheItemsToTheExtensionAfterTheLockRulesAndTerminatingStopsTheRadioFirst) {
    launch();
    unlock();
    auto callsOf = [this](const std::set<std::string>& names) {
        std::vector<std::string> found;
        for (const auto& call : services->calls)
            if (names.count(call)) found.push_back(call);
        return found;
    };
    services->calls.clear();
    run("background");
    EXPECT_EQ(callsOf({"isActivityTrackerRegistered", "isClearPasswordOptionActivated",
                       "exportAllItemsDictionaryForExtension"}),
              (std::vector<std::string>{"isActivityTrackerRegistered", "isClearPasswordOptionActivated",
                                        "exportAllItemsDictionaryForExtension"}));
    services->calls.clear();
    app->applicationWillTerminate(*platform::UIApplication::sharedApplication());
    EXPECT_EQ(services->calls,
              (std::vector<std::string>{"stopBluetoothScanning", "exportAllItemsDictionaryForExtension"}));
}

TEST_F(DoorAppTest, TheCrashClientNeverGetsTheDeviceName) {
    launch();
    const std::string deviceName = platform::UIDevice::currentDevice()->name();
    const auto& calls = RecordingServiceClient::crashReports()->calls();
    ASSERT_FALSE(calls.empty());
    for (const auto& call : calls) EXPECT_EQ(call.find(deviceName), std::string::npos) << call;
}

TEST_F(DoorAppTest, ACrashReportCarriesTheLogEndingWithItsNewestLine) {
    launch();
    DDLogWarn("the newest line before the crash");
    const auto log = app->applicationLogForCrashManager();
    ASSERT_TRUE(log);
    EXPECT_NE(log->rfind("the newest line before the crash\n"), std::string::npos);
    EXPECT_EQ(log->back(), '\n');
}

TEST_F(DoorAppTest, UnlockingRegistersForPushOnTheChannels) {
    launch();
    unlock();
    EXPECT_EQ(platform::UIApplication::sharedApplication()->currentUserNotificationTypes(),
              platform::UIUserNotificationTypeBadge | platform::UIUserNotificationTypeSound |
                  platform::UIUserNotificationTypeAlert);
    settle(1);
    const auto& backend = RecordingServiceClient::backend()->calls();
    EXPECT_NE(std::find(backend.begin(), backend.end(), "subscribe:marketing"), backend.end());
    EXPECT_NE(std::find(backend.begin(), backend.end(), "subscribe:Kestrin_iOS"), backend.end());
}

TEST_F(DoorAppTest, TheDoorOpensOnlyWhenTheLoginSucceeds) {
    launch();
    // A screen that reported a code the vault does not take.
    door->userDidAuthenticateWithPassword("9999");
    settle(2);
    EXPECT_TRUE(door->isLocked());
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
    EXPECT_FALSE(announced(kLockDoorWillOpenNotification));
}

TEST_F(DoorAppTest, OnATabletTheSettingsOpenOnlyOnceThePresentedScreenIsGone) {
    useTablet();
    launch();
    unlock();
    int shown = 0;
    int shownOverAScreen = 0;
    const auto screen = std::make_shared<platform::UIViewController>();
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        kShowIpadSettingsNotification, nullptr, [&](const platform::NSNotification&) {
            ++shown;
            if (door->presentedViewController() == screen) ++shownOverAScreen;
        });
    door->presentViewController(screen, false);
    settle(1);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kSelectSettingsTabNotification);
    settle(1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shownOverAScreen, 0) << "posted once the presented screen is gone";
    // The category list presents the settings in its place.
    EXPECT_NE(door->presentedViewController(), screen);
}

}  // namespace
}  // namespace kestrin::test
