#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/BackendInstallation.h"
#include "platform/cloudkit/CKContainer.h"
#include "platform/cloudkit/CKDeviceIdentity.h"
#include "platform/cloudkit/CKPushInbox.h"
#include "platform/cloudkit/CKPushPayload.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/dispatch/Settling.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIDevice.h"
#include "common/DoorNotifications.h"
#include "store/AuthenticationManagement.h"
#include "sync/cloudkit/AAPLCloudManager.h"
#include "sync/cloudkit/SyncEngine.h"
#include "tests/shell/DoorAppFixture.h"
#include "tests/support/SettleUntil.h"

namespace kestrin::test {
namespace {

TEST_F(DoorAppTest, TheStartUpCallsItsServicesInOrder) {
    std::vector<std::string> calls;
    auto& hooks = services->slots;
    // Builds a hook that appends its own name to the shared list. The list is captured by
    // reference and the name by value, because the inner lambda is called long after record() has
    // returned.
    auto record = [&calls](const char* name) { return [&calls, name] { calls.push_back(name); }; };
    hooks.initDefaultImageSearchEngine = record("imageSearch");
    services->awaiting->initDropBoxKey = record("dropbox");
    services->awaiting->startActivityStatusManager = record("activityStatus");
    hooks.downloadRemoteMessages = record("remoteMessages");
    hooks.setAppearanceDefaults = record("appearance");
    // Answering true is what brings the move into the expected list, directly after this entry.
    hooks.needToMoveCachedFilesToSharedContainer = [&calls] {
        calls.push_back("needMove");
        return true;
    };
    hooks.moveCacheFilesToSharedContainer = record("moveCache");
    hooks.updateCategoriesLocalization = record("locale");
    hooks.startPasteboardManager = record("pasteboard");
    // Only answers and does not record, so it has no entry in the expected list.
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

// The maker's messages and the cloud pushes wait for the first screen: a
// process that ends right after its launch neither asks for the messages nor
// takes the pushes, which wait in the inbox for the next start.
TEST_F(DoorAppTest, TheMessagesAndPushesStartOnceTheFirstScreenIsUpAndOnlyOnce) {
    int asked = 0;
    services->slots.downloadRemoteMessages = [&asked] { ++asked; };
    // The rest of the profile stays as it is; only the iCloud account is filled in before the
    // container and device are looked up.
    platform::DeviceProfile profile = platform::DeviceProfile::current();
    profile.iCloudAccountAvailable = true;
    profile.iCloudAccountName = "kestrin.user@icloud.test";
    platform::DeviceProfile::setCurrent(profile);
    const auto container = platform::CKContainer::folderFor(AAPLCloudManager::kCloudKitContainerIdentifier);
    const auto device = platform::CKDeviceIdentity::current();
    ASSERT_TRUE(container && device);
    // Puts one push into the inbox before the app exists, as if it had come while the app was not
    // running.
    ASSERT_TRUE(platform::CKPushInbox::deliver(*container, *device,
                                               platform::CKPushPayload::make(platform::CKSubscription(
                                                   platform::CKRecordZoneID("ItemsZone"), "ItemsSubscription"))));
    // Counts the files in the inbox on each call, so the same lambda serves before, during and
    // after the launch. The error_code form makes a folder that cannot be opened count as 0
    // instead of throwing.
    const auto waiting = [inbox = platform::CKPushInbox::folderOf(*container, *device)] {
        size_t files = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(inbox, error)) files += entry.is_regular_file();
        return files;
    };
    ASSERT_EQ(waiting(), 1u);
    int pushes = 0;
    // Counts pushes where the app hands them on, while waiting() counts those still on disk.
    // Together they show that the push moves from one side to the other: 0 and 1 before settling,
    // 1 and 0 after.
    auto pushed = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        SyncEngine::kPushNotification, nullptr, [&pushes](const platform::NSNotification&) { ++pushes; });
    // A process that ends right after its launch queues its end during the
    // launch, as the app does when it runs without a terminal.
    bool ended = false;
    // The stop is queued from inside the launch, so run() below ends at that point and whatever
    // the app deferred beyond it has not run yet.
    auto quit = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        platform::UIApplicationDidFinishLaunchingNotification, nullptr, [&ended](const platform::NSNotification&) {
            platform::MainRunLoop::enqueue([&ended] {
                ended = true;
                platform::MainRunLoop::stop();
            });
        });
    // The launch is written out step by step so that the checks can look at the state between
    // launchWithOptions() and the first turn of the main queue.
    auto application = std::make_shared<UIApplicationKestrin>();
    platform::UIApplication::setSharedApplication(application);
    app = std::make_shared<AppDelegateIOS>(services->dependencies());
    application->setDelegate(app);
    ASSERT_TRUE(application->launchWithOptions());
    // The fixture's door is set by hand here, since this test does not go through launch().
    door = std::dynamic_pointer_cast<DoorViewController>(app->mainViewController());
    ASSERT_TRUE(door);
    EXPECT_EQ(asked, 0) << "the launch itself sends nothing";
    EXPECT_EQ(pushes, 0) << "nor takes a push";
    platform::MainRunLoop::run();
    // Shows that the loop was ended by the queued stop, so the zero counts that follow belong to a
    // process that really reached its end.
    EXPECT_TRUE(ended);
    EXPECT_EQ(asked, 0) << "a process ending after its launch never asks";
    EXPECT_EQ(pushes, 0) << "nor takes the pushes";
    EXPECT_EQ(waiting(), 1u) << "the push waits for the next start";
    // A process that stays asks on the main queue's next turn, once, and is
    // handed the push that came while it was not running.
    settle();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(waiting(), 0u);
    // A full round of leaving, returning and unlocking, to show that the request belongs to the
    // start and not to each activation.
    run("background");
    run("foreground");
    unlock();
    EXPECT_EQ(asked, 1) << "later activations do not ask again at start-up";
}

TEST_F(DoorAppTest, LeavingHandsTheItemsToTheExtensionAfterTheLockRulesAndTerminatingStopsTheRadioFirst) {
    launch();
    unlock();
    // Filters the recorded calls down to the given names, keeping their order and repeats.
    // Unrelated service calls do not disturb the comparison, but a second export would.
    auto callsOf = [this](const std::set<std::string>& names) {
        std::vector<std::string> found;
        for (const auto& call : services->calls)
            if (names.count(call)) found.push_back(call);
        return found;
    };
    // Drops what launch and unlock recorded, so that only calls made while leaving are compared.
    services->calls.clear();
    run("background");
    EXPECT_EQ(callsOf({"isActivityTrackerRegistered", "isClearPasswordOptionActivated",
                       "exportAllItemsDictionaryForExtension"}),
              (std::vector<std::string>{"isActivityTrackerRegistered", "isClearPasswordOptionActivated",
                                        "exportAllItemsDictionaryForExtension"}));
    services->calls.clear();
    app->applicationWillTerminate(*platform::UIApplication::sharedApplication());
    // Compared unfiltered, unlike the background case: any further service call during termination
    // fails the test.
    EXPECT_EQ(services->calls,
              (std::vector<std::string>{"stopBluetoothScanning", "exportAllItemsDictionaryForExtension"}));
}

TEST_F(DoorAppTest, TheCrashClientNeverGetsTheDeviceName) {
    launch();
    const std::string deviceName = platform::UIDevice::currentDevice()->name();
    const auto& calls = RecordingServiceClient::crashReports()->calls();
    // Without a recorded call the loop below would pass having checked nothing.
    ASSERT_FALSE(calls.empty());
    for (const auto& call : calls) EXPECT_EQ(call.find(deviceName), std::string::npos) << call;
}

TEST_F(DoorAppTest, ACrashReportCarriesTheLogEndingWithItsNewestLine) {
    launch();
    DDLogWarn("the newest line before the crash");
    const auto log = app->applicationLogForCrashManager();
    ASSERT_TRUE(log);
    // The newline is part of the searched text, so a log cut off within the newest line does not
    // match.
    EXPECT_NE(log->rfind("the newest line before the crash\n"), std::string::npos);
    EXPECT_EQ(log->back(), '\n');
}

TEST_F(DoorAppTest, UnlockingRegistersForPushOnTheChannels) {
    launch();
    unlock();
    // The types are a bit mask compared as a whole, so a missing type and an extra one both fail.
    EXPECT_EQ(platform::UIApplication::sharedApplication()->currentUserNotificationTypes(),
              platform::UIUserNotificationTypeBadge | platform::UIUserNotificationTypeSound |
                  platform::UIUserNotificationTypeAlert);
    // The installation asks for both channels (whether the service answers or not).
    ASSERT_TRUE(settleUntil([] { return platform::Settling::isSettled(); }));
    // The installation may be null, so it is asserted before it is dereferenced.
    ASSERT_TRUE(app->installation());
    // JSON arrays compare by position: the marketing channel has to come first, and neither
    // channel may appear twice.
    EXPECT_EQ(app->installation()->object()->objectForKey(platform::BackendInstallation::kChannelsKey),
              nlohmann::json::array({AppDelegateIOS::kMarketingChannel, AppDelegateIOS::kAppChannel}));
}

TEST_F(DoorAppTest, TheDoorOpensOnlyWhenTheLoginSucceeds) {
    launch();
    // A screen that reported a code the vault does not take.
    door->userDidAuthenticateWithPassword("9999");
    settle(2);
    // The refusal is checked in three places: the screen stays locked, the login state stays off,
    // and the notice that the door will open is not posted.
    EXPECT_TRUE(door->isLocked());
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
    EXPECT_FALSE(announced(kLockDoorWillOpenNotification));
}

TEST_F(DoorAppTest, OnATabletTheSettingsOpenOnlyOnceThePresentedScreenIsGone) {
    useTablet();
    launch();
    unlock();
    int shown = 0;
    // Counted inside the observer because the order matters: by the time the test looks again, the
    // old screen would be gone either way.
    int shownOverAScreen = 0;
    const auto screen = std::make_shared<platform::UIViewController>();
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        kShowIpadSettingsNotification, nullptr, [&](const platform::NSNotification&) {
            ++shown;
            if (door->presentedViewController() == screen) ++shownOverAScreen;
        });
    // Gives the door a screen that has to be taken down before the settings can be shown.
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
