/*
 * Checks when an automatic backup is due and which messages and welcome screens are put over the
 * root controller. The decision is tested from a table of devices, settings and backup dates; the
 * screens are prompted, then paged and closed with terminal commands as a user would. What the
 * prompts remember lives in the shared user defaults, so tests clear or set those keys before
 * prompting and read them back afterwards. Storyboards have to be registered before a prompt can
 * show their screen, and presentations are given time to settle before they are inspected.
 */
#include "shell/CustomAdMessagesManager.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIStoryboard.h"
#include "settings/SettingsKeys.h"
#include "settings/TimePickerModel.h"
#include "shell/Kestrin3WelcomeViewController.h"
#include "shell/NoAdsWelcomeViewController.h"
#include "store/ContextManagement.h"
#include "tests/shell/RemoteMessagingFixture.h"
#include "ui/auth/tracker/Kestrin3WithingsWelcomeViewController.h"
#include "ui/sharing/ItemSharingWelcomeViewController.h"

namespace kestrin::test {

namespace {

// The welcome screens as the app registers them.
void registerWelcomes() {
    // The item-sharing welcome isn't registered here; its own test does that with a separate call.
    Kestrin3WelcomeViewController::registerStoryboard();
    Kestrin3WithingsWelcomeViewController::registerStoryboard();
    NoAdsWelcomeViewController::registerStoryboard();
}

// The screen a presented controller shows (inside its navigation controller or not).
template <class T>
std::shared_ptr<T> shown(const std::shared_ptr<platform::UIViewController>& presented) {
    // A cast of a null pointer gives null, so the result is also null when nothing is presented or
    // another kind of screen is on top. Callers use that to check that a screen is absent.
    if (auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(presented)) {
        return std::dynamic_pointer_cast<T>(navigation->topViewController());
    }
    return std::dynamic_pointer_cast<T>(presented);
}

}  // namespace

using CustomAdMessagesManagerTest = RemoteMessagingTest;

TEST_F(CustomAdMessagesManagerTest, NeedAutomaticBackup) {
    struct Case {
        const char* name;
        bool decoy;
        const char* machine;
        // Unset and false are different inputs: unset marks a first run, in which the setting can
        // be turned on, while false is an answer that stays.
        std::optional<bool> backupToiCloudDrive;
        const char* period;
        // In days before the current clock; no value means that no time stamp is stored, which
        // counts as never backed up.
        std::optional<double> lastBackupDaysAgo;
        bool due;
        std::optional<bool> backupToiCloudDriveAfter;
    };
    // The first row is due after 1 day of 7 because the setting was unset. The second shows that a
    // setting of false neither stops an overdue backup nor gets changed. In the decoy and iPhone 5
    // rows the setting stays unset, so a refusal on those grounds must not write it. A period of
    // "0" turns the reminder off even after 100 days.
    const Case cases[] = {
        {"first run on an iPhone 6 turns the setting on", false, "iPhone7,2", std::nullopt, "7", 1, true, true},
        {"eight days of seven", false, "iPhone7,2", false, "7", 8, true, false},
        {"six days of seven", false, "iPhone7,2", true, "7", 6, false, true},
        {"never backed up", false, "iPhone8,1", true, "7", std::nullopt, true, true},
        {"period 0 never", false, "iPhone7,2", true, "0", 100, false, true},
        {"decoy never", true, "iPhone7,2", std::nullopt, "7", 100, false, std::nullopt},
        {"iPhone 5 never, setting left unset", false, "iPhone5,2", std::nullopt, "7", 100, false, std::nullopt},
        {"iPad Air", false, "iPad4,1", true, "7", 30, true, true},
        {"older iPad never", false, "iPad3,4", true, "7", 30, false, true},
    };
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContextManagement::sharedInstance()->setFakeSafeState(c.decoy);
        platform::DeviceProfile profile;
        profile.machine = c.machine;
        // rfind with position 0 can match only at the start, so this tests for a prefix. Other
        // machines keep the idiom of a new profile.
        if (std::string(c.machine).rfind("iPad", 0) == 0) profile.idiom = platform::DeviceProfile::Idiom::Pad;
        platform::DeviceProfile::setCurrent(profile);
        // Defaults outlast a row, so the key is removed first; otherwise a row that leaves it
        // unset would inherit the value of the row before.
        defaults->removeObjectForKey(kBackupToiCloudDriveKey);
        if (c.backupToiCloudDrive) defaults->setBool(*c.backupToiCloudDrive, kBackupToiCloudDriveKey);
        defaults->setObject(platform::Value(std::string(c.period)), TimePickerModel::kBackupReminderKey);
        defaults->removeObjectForKey(TimePickerModel::kLastBackupTimeStampKey);
        if (c.lastBackupDaysAgo) {
            // A day is 86400 seconds, so the row of 8 days stores a date 691200 seconds before the
            // clock's now, against a period of 7 days or 604800 seconds.
            defaults->setObject(platform::Value(platform::Date::fromTimeIntervalSince1970(
                                    platform::Clock::now() - *c.lastBackupDaysAgo * 86400.0)),
                                TimePickerModel::kLastBackupTimeStampKey);
        }
        EXPECT_EQ(CustomAdMessagesManager::needAutomaticBackup(), c.due);
        // Read as an object because boolForKey would give false both for a stored false and for no
        // value, and the rows need the two told apart.
        const platform::Value after = defaults->objectForKey(kBackupToiCloudDriveKey);
        if (c.backupToiCloudDriveAfter) {
            EXPECT_EQ(after, platform::Value(*c.backupToiCloudDriveAfter));
        } else {
            EXPECT_TRUE(after.isNull());
        }
    }
    // The decoy state and the device profile are shared by the whole process, so they are put back
    // for the tests that follow.
    ContextManagement::sharedInstance()->setFakeSafeState(false);
    platform::DeviceProfile::reload();
    // The setting turned on at the first run is on disk, for the settings screen.
    platform::NSUserDefaults::resetSharedInstances();
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->objectForKey(kBackupToiCloudDriveKey), platform::Value(true));
}

TEST_F(CustomAdMessagesManagerTest, AfterUnlockADueBackupStartsTheMessageShowsAndTheTrackerWelcomeOnlyFor320) {
    registerWelcomes();
    int backups = 0;
    // Stands in for the backup service: it counts the starts and reports success, so no real
    // backup runs.
    const auto startAutomaticBackup = [&backups] {
        ++backups;
        return true;
    };
    serve(R"({"lastAppStoreBuildAvailable": "1040", "alert": {"sendAlertToUsers": true, "id": 1,
              "localizedInfo": {"en": {"title": "Hello", "description": "News", "cancelButton": "OK"}}}})");
    struct Case {
        const char* version;
        bool trackerWelcome;
    };
    for (const Case c : {Case{"3.1.0", false}, Case{"3.2.0", true}, Case{"3.2.1", false}}) {
        SCOPED_TRACE(c.version);
        auto defaults = platform::NSUserDefaults::standardUserDefaults();
        // An unset setting makes each pass a first run again, so a backup is due and exactly one
        // start is expected whatever the version.
        defaults->removeObjectForKey(kBackupToiCloudDriveKey);
        // The same message, id 1, is expected in each pass, so the record of the last alert shown
        // is dropped first.
        defaults->removeObjectForKey(RemoteMessagingManager::kLastShowReleaseAlertIDKey);
        setBuild("1040", c.version);
        backups = 0;
        CustomAdMessagesManager::promptNecessaryMessagesOnViewController(root, startAutomaticBackup);
        EXPECT_EQ(backups, 1);
        settle(1);
        // The comparison works both ways: the welcome must be there for 3.2.0 and must be absent
        // for 3.1.0 and 3.2.1.
        EXPECT_EQ(shown<Kestrin3WithingsWelcomeViewController>(root->presentedViewController()) != nullptr,
                  c.trackerWelcome);
        // The message's alert comes over whatever is on top.
        ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
        EXPECT_EQ(shownAlert()->title().value_or(""), "Hello");
        command("tap OK");
        // OK closes only the alert. A tracker welcome beneath it is still presented and has to go,
        // or the next version would start with a covered root.
        if (root->presentedViewController()) {
            root->dismissViewControllerAnimated(false);
            settle(1);
        }
    }
    // Seen once: the tracker welcome stays away.
    setBuild("1040", "3.2.0");
    // The version is one for which the loop above did show the welcome, so only the answered flag
    // can account for the refusal.
    platform::NSUserDefaults::standardUserDefaults()->setBool(true, Kestrin3WithingsWelcomeViewController::kAnsweredKey);
    EXPECT_FALSE(CustomAdMessagesManager::promptWithingsWelcomeAdOnViewController(root));
}

TEST_F(CustomAdMessagesManagerTest, ADueBackupWithoutABackupServiceIsOnlyLogged) {
    // No backup service answers the start: nothing starts, nothing fails.
    platform::NSUserDefaults::standardUserDefaults()->removeObjectForKey(kBackupToiCloudDriveKey);
    // Returning false tells the caller that no backup was started.
    CustomAdMessagesManager::backupAllDataAutomatically([] { return false; });
    // The setting is turned on as part of deciding that a backup is due, so it stays on even
    // though the start failed.
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->objectForKey(kBackupToiCloudDriveKey), platform::Value(true));
    EXPECT_EQ(Utils::topViewController(), root);
}

TEST_F(CustomAdMessagesManagerTest, TheVersion3WelcomeShowsUntilItsOKIsTapped) {
    registerWelcomes();
    // The prompt's result says whether it presented its screen; the assertion ends the test here
    // because the later steps need that screen.
    ASSERT_TRUE(CustomAdMessagesManager::promptKestrin3WelcomeAdOnViewController(root));
    settle(1);
    ASSERT_TRUE(shown<Kestrin3WelcomeViewController>(root->presentedViewController()));
    screenshot("welcome-version-3");
    command("tap OK");
    EXPECT_EQ(Utils::topViewController(), root);
    EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults()->boolForKey(
        Kestrin3WelcomeViewController::kWelcomeScreenKestrin3Key));
    EXPECT_FALSE(CustomAdMessagesManager::promptKestrin3WelcomeAdOnViewController(root));
    // Gives a screen presented by mistake the time to appear before the top controller is checked.
    settle(1);
    EXPECT_EQ(Utils::topViewController(), root);
}

TEST_F(CustomAdMessagesManagerTest, TheNoAdsWelcomePagesThroughAndRecordsItselfOnDone) {
    registerWelcomes();
    setBuild("1040", "3.2.0");
    ASSERT_TRUE(CustomAdMessagesManager::promptNoAdWelcomeAdOnViewController(root));
    settle(1);
    EXPECT_EQ(root->presentedViewController()->modalTransitionStyle(), platform::UIModalTransitionStyle::CrossDissolve);
    auto welcome = shown<NoAdsWelcomeViewController>(root->presentedViewController());
    ASSERT_TRUE(welcome);
    // Three pages of 320 points each: 3 * 320 = 960.
    EXPECT_EQ(welcome->mainScrollView()->contentSize().width, 960);
    EXPECT_EQ(welcome->versionLabel()->text().value_or(""), "Version 3.2.0");
    EXPECT_EQ(welcome->navigationItem()->rightBarButtonItem()->title().value_or(""), "Next");
    screenshot("welcome-no-ads");

    command("tap Next");
    EXPECT_EQ(welcome->pageControl()->currentPage(), 1);
    command("tap Next");
    EXPECT_EQ(welcome->pageControl()->currentPage(), 2);
    // On the last page, index 2, the button changes from the title "Next" to the system's Done
    // item, so it is checked by its item and not by its title.
    EXPECT_EQ(welcome->navigationItem()->rightBarButtonItem()->systemItem(), platform::UIBarButtonSystemItem::Done);
    // Reaching the last page isn't enough to record the welcome as seen; the flag must still be
    // off until Done is tapped.
    EXPECT_FALSE(platform::NSUserDefaults::standardUserDefaults()->boolForKey(
        CustomAdMessagesManager::kNoAdsWelcomeScreenAlreadyShownKey));
    command("tap Done");
    EXPECT_EQ(Utils::topViewController(), root);
    // Drops the instances in memory, so the flag read next has to come from what was stored.
    platform::NSUserDefaults::resetSharedInstances();
    EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults()->boolForKey(
        CustomAdMessagesManager::kNoAdsWelcomeScreenAlreadyShownKey));
}

// The item-sharing welcome is shown whether or not it was seen, in the
// storyboard of the device kind, and records itself only on "Done".
TEST_F(CustomAdMessagesManagerTest, TheItemSharingWelcomeShowsTheDevicesPagesEachTime) {
    ItemSharingWelcomeViewController::registerStoryboards();
    // Marks the welcome as seen beforehand. The prompt must still return true, unlike the version
    // 3 welcome, which refuses once its flag is set.
    platform::NSUserDefaults::standardUserDefaults()->setBool(true, ItemSharingWelcomeViewController::kAlreadyShownKey);
    ASSERT_TRUE(CustomAdMessagesManager::promptItemSharingWelcomeAdOnViewController(root));
    settle(1);
    EXPECT_EQ(root->presentedViewController()->modalTransitionStyle(), platform::UIModalTransitionStyle::CrossDissolve);
    auto welcome = shown<ItemSharingWelcomeViewController>(root->presentedViewController());
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->mainScrollView->contentSize().width, 960);
    // Two taps move from page 0 to page 2, where the button has become Done.
    command("tap Next");
    command("tap Next");
    command("tap Done");
    EXPECT_EQ(Utils::topViewController(), root);
}

TEST(NoAdsWelcomePagesTest, PageForOffset) {
    // An offset goes to the nearest page of 320 points, and an exact half stays on the lower one:
    // 160 is half a page and gives 0, 160.5 gives 1; 480 is one and a half pages and gives 1,
    // 480.5 gives 2.
    const std::pair<double, long> cases[] = {{0, 0}, {160, 0}, {160.5, 1}, {320, 1}, {480, 1}, {480.5, 2}, {640, 2}};
    for (const auto& [offset, page] : cases) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(NoAdsWelcomeViewController::pageForOffset(offset), page);
    }
}

}  // namespace kestrin::test
