/*
 * Exercises the troubleshooting screen of a remote store: its texts, its size row, and how a
 * reset, a forced synchronization and a rebuild end. The Force Synchronization row synchronizes a
 * CloudKit store but unlinks, erases and reinstalls an iCloud Drive store, so the store given to
 * show() selects the path. The fakes keep the callbacks they receive, and the test plays the
 * service by calling them. Success shows in the screen being popped, failure in an alert over a
 * screen that is still open.
 */
#include "ui/sync/SettingiCloud_TroubleShooting.h"

#include <fstream>

#include "common/DoorNotifications.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "store/EncFileManagement.h"
#include "sync/cloudkit/CloudKitContextObject.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/sync/SyncSettingsFixture.h"
#include "ui/auth/LoginPromptViewController.h"
#include "ui/sync/SettingiCloud_FileExplorer.h"

namespace kestrin::test {
namespace {

// The troubleshooting screen pushed over a first screen, as the settings push it.
class SettingiCloud_TroubleShootingTest : public SyncSettingsTest {
protected:
    // The screen is not the storyboard's initial one, so it is made by its identifier. It is
    // pushed over another screen because a navigation controller does not pop its root, and
    // isOpen() could then never turn false.
    void show(const std::shared_ptr<ContextObject>& store, const std::string& title = "CloudKit") {
        auto storyboard = platform::UIStoryboard::storyboardWithName(SettingiCloud_FileExplorer::kStoryboardName);
        ASSERT_TRUE(storyboard);
        screen = std::dynamic_pointer_cast<SettingiCloud_TroubleShooting>(
            storyboard->instantiateViewControllerWithIdentifier(SettingiCloud_TroubleShooting::kStoryboardIdentifier));
        ASSERT_TRUE(screen);
        screen->setTitle(title);
        // Set before the push, so the store is known when the view loads. A null store is allowed
        // and leaves the size row empty.
        screen->setContext(store);
        auto first = std::make_shared<platform::UIViewController>();
        first->setTitle("Synchronization");
        host(first);
        navigation->pushViewController(screen, false);
        settle();
    }
    bool isOpen() const { return navigation->topViewController() == screen; }
    std::string sizeText() const { return screen->resetiCloudCell()->detailTextLabel()->text().value_or(""); }
    // The row holds a placeholder until the size is known, so any other text, even an empty one,
    // ends the wait.
    void waitForSize() {
        ASSERT_TRUE(settleUntil([this] { return sizeText() != SettingiCloud_TroubleShooting::kCalculatingSize; }));
    }
    long sections() { return screen->numberOfSectionsInTableView(*screen->tableView()); }

    std::shared_ptr<SettingiCloud_TroubleShooting> screen;
};

TEST_F(SettingiCloud_TroubleShootingTest, TextForProgressCutsTheFractionOff) {
    struct Case {
        double progress;
        const char* text;
    };
    // 0.999 gives 99.9, which is cut to 99; rounding would show 100 % before the work is done.
    for (const Case& c : {Case{0, "0 %"}, Case{0.5, "50 %"}, Case{0.999, "99 %"}, Case{1, "100 %"}}) {
        EXPECT_EQ(SettingiCloud_TroubleShooting::textForProgress(c.progress), c.text) << c.progress;
    }
}

TEST_F(SettingiCloud_TroubleShootingTest, WhatTheEngineCouldNotReadIsSaidInPlainSentences) {
    using Screen = SettingiCloud_TroubleShooting;
    const std::string damaged = Screen::kServiceDamagedMessage;
    const std::string three =
        "3 items from CloudKit could not be read. They were set aside and do not stop the synchronization.";
    struct Case {
        std::size_t unreadable;
        bool damaged;
        std::optional<std::string> text;
    };
    // Nothing unreadable and no damage gives no text at all, and a single item has a sentence of
    // its own. When both problems occur, the damage comes first and a blank line separates it from
    // the count.
    for (const Case& c : {Case{0, false, std::nullopt}, Case{1, false, Screen::kOneUnreadableItemMessage},
                          Case{3, false, three}, Case{0, true, damaged}, Case{3, true, damaged + "\n\n" + three}}) {
        EXPECT_EQ(Screen::textForReadProblems(c.unreadable, c.damaged), c.text) << c.unreadable << " " << c.damaged;
    }
}

TEST_F(SettingiCloud_TroubleShootingTest, TheSizeRowShowsTheStoresFilesOnceComputed) {
    auto store = link(ContextObjectFactory::kCloudKit, true);
    const auto root = store->contextRootDirectoryPath();
    std::filesystem::create_directories(root);
    // The stream is a temporary that closes at the end of this statement, so all 500 bytes are in
    // the file before the screen measures the folder.
    std::ofstream(root / "category-info.plist", std::ios::binary) << std::string(500, 'x');
    show(store);
    waitForSize();
    EXPECT_EQ(sizeText(), "500 bytes");
    screenshot("troubleshooting-cloudkit");
    // No store: the row is empty.
    show(nullptr);
    EXPECT_EQ(sizeText(), "");
}

TEST_F(SettingiCloud_TroubleShootingTest, ABetaBuildShowsASecondSection) {
    for (bool isBeta : {false, true}) {
        // The fixture's isBetaBuild closure reads this flag when it is called, so setting it
        // before show() is enough and nothing is registered again.
        beta = isBeta;
        show(link(ContextObjectFactory::kiCloud), "iCloud Drive");
        EXPECT_EQ(sections(), isBeta ? 2 : 1);
        if (isBeta) screenshot("troubleshooting-beta");
    }
}

TEST_F(SettingiCloud_TroubleShootingTest, LockingDuringAForcedSynchronisationHidesTheHUDWhileItGoesOn) {
    auto store = link(ContextObjectFactory::kCloudKit, true);
    show(store);
    run("tap Force Synchronization");
    // syncDone is filled when the store is asked to synchronize, so this wait ends once the work
    // has really begun.
    ASSERT_TRUE(settleUntil([&] { return bool(store->syncDone); }, kPumpTimeoutSeconds, 0.1));
    auto hud = screen->currentHUD();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->labelText(), std::optional<std::string>("0 %"));
    EXPECT_EQ(hud->detailsLabelText(), std::optional<std::string>("Synchronization..."));
    store->syncProgress(0.5);
    EXPECT_EQ(hud->labelText(), std::optional<std::string>("50 %"));
    EXPECT_FLOAT_EQ(hud->progress(), 0.5f);
    screenshot("troubleshooting-forced-synchronization");
    // Nothing settles between this post and the checks below, so the HUD has to be gone by the
    // time the post returns.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kLockDoorWillCloseNotification);
    EXPECT_EQ(screen->currentHUD(), nullptr);
    EXPECT_EQ(shownHUD(), nullptr);
    EXPECT_TRUE(isOpen());
    // The synchronisation goes on and closes the screen when it succeeds.
    store->syncProgress(0.75);
    // The progress report just above arrives with no HUD left to update, and the completion must
    // still reach the screen and pop it.
    store->syncDone(true);
    settle(1);
    EXPECT_FALSE(isOpen());
}

// A failing reset, forced synchronisation or rebuild keeps the screen open with its error.
TEST_F(SettingiCloud_TroubleShootingTest, AFailureKeepsTheScreenOpenWithItsError) {
    struct Case {
        const char* name;
        const char* row;
        bool cloudKit;
        const char* message;
    };
    // For the rebuild the text is both what the test hands to the installer and what the alert
    // must show, so it has to pass through unchanged. The other two messages are the screen's own
    // constants.
    for (const Case& c : {Case{"reset", "Reset Data", true, SettingiCloud_TroubleShooting::kResetFailedMessage},
                          Case{"forced", "Force Synchronization", true,
                               SettingiCloud_TroubleShooting::kSynchronizationFailedMessage},
                          Case{"rebuild", "Force Synchronization", false, "The iCloud Drive store could not be reached."}}) {
        SCOPED_TRACE(c.name);
        // The installer lives through all three passes, and the rebuild compares the whole list
        // with a single entry.
        installer->requests.clear();
        std::shared_ptr<ContextObject> store;
        std::shared_ptr<FakeLinkedStore> fake;
        if (std::string(c.name) == "reset") {
            // A CloudKit store whose service cannot be reached: nothing is deleted.
            store = std::make_shared<CloudKitContextObject>(nullptr, CloudKitContextObject::EngineServices{});
            store->initInfoWithName("CloudKitUnreachable");
        } else {
            fake = link(c.cloudKit ? ContextObjectFactory::kCloudKit : ContextObjectFactory::kiCloud, c.cloudKit);
            store = fake;
        }
        show(store, c.cloudKit ? "CloudKit" : "iCloud Drive");
        run(std::string("tap ") + c.row);
        if (std::string(c.name) == "reset") {
            auto confirm = shownAlert();
            ASSERT_TRUE(confirm);
            EXPECT_EQ(confirm->message(), std::optional<std::string>("Are you sure you want to delete all your CloudKit data?"));
            screenshot("troubleshooting-reset-confirmation");
            run("tap Yes");
        }
        // Only the forced synchronization comes here: the reset has no fake store and the
        // rebuild's is not CloudKit.
        if (fake && c.cloudKit) {
            ASSERT_TRUE(settleUntil([&] { return bool(fake->syncDone); }, kPumpTimeoutSeconds, 0.1));
            fake->syncDone(false);
        }
        if (fake && !c.cloudKit) {
            ASSERT_TRUE(settleUntil([&] { return bool(installer->reinstalled); }, kPumpTimeoutSeconds, 0.1));
            // The number is the install type's integer value, as RecordingInstaller writes it.
            EXPECT_EQ(installer->requests, std::vector<std::string>{"reinstall:2"});
            installer->reinstalled(false, std::string(c.message));
            // The waits take a set callback as proof of a new request, so a used one must not stay
            // behind.
            installer->reinstalled = nullptr;
        }
        // One wait serves all three cases. In the reset case the confirmation has been answered by
        // now, and the message check below tells the two alerts apart.
        ASSERT_TRUE(settleUntil([&] { return shownAlert() != nullptr; }, kPumpTimeoutSeconds, 0.1));
        EXPECT_EQ(shownAlert()->message(), std::optional<std::string>(c.message));
        EXPECT_EQ(screen->currentHUD(), nullptr);
        EXPECT_EQ(shownHUD(), nullptr);
        if (std::string(c.name) == "forced") screenshot("troubleshooting-failed");
        run("tap OK");
        EXPECT_TRUE(isOpen());
        if (fake && c.cloudKit) {
            // A forced synchronization that fails must not cost the user the link; the fake starts
            // connected and has to stay so.
            EXPECT_TRUE(fake->isConnectedToRemoteServer());
        }
    }
}

TEST_F(SettingiCloud_TroubleShootingTest, ARebuildWithUnsentChangesRemovesNothing) {
    // Read through the hasUnsentChanges closure, so it has to be set before the row is tapped.
    unsent = true;
    auto store = link(ContextObjectFactory::kiCloud);
    show(store, "iCloud Drive");
    run("tap Force Synchronization");
    ASSERT_TRUE(settleUntil([&] { return shownAlert() != nullptr; }, kPumpTimeoutSeconds, 0.1));
    EXPECT_EQ(shownAlert()->message(), std::optional<std::string>(SettingiCloud_TroubleShooting::kUnsentChangesMessage));
    // No events means neither "unlink" nor "erase" was recorded: the check for unsent changes has
    // to come before the first step that removes data.
    EXPECT_TRUE(store->events.empty());
    EXPECT_TRUE(store->isConnectedToRemoteServer());
    EXPECT_TRUE(installer->requests.empty());
    run("tap OK");
    EXPECT_TRUE(isOpen());
}

TEST_F(SettingiCloud_TroubleShootingTest, ARebuildWithEverythingSentFetchesTheStoreAgainAndCloses) {
    auto store = link(ContextObjectFactory::kiCloud);
    show(store, "iCloud Drive");
    // Counting starts here, so a refresh posted while the screen was being set up does not enter
    // the result.
    refreshCount = 0;
    run("tap Force Synchronization");
    ASSERT_TRUE(settleUntil([&] { return bool(installer->reinstalled); }, kPumpTimeoutSeconds, 0.1));
    // The order matters as much as the content: the store is unlinked first and erased next, and
    // both are done by the time the installer is asked to fetch it again.
    EXPECT_EQ(store->events, (std::vector<std::string>{"unlink", "erase"}));
    EXPECT_EQ(refreshCount, 1);
    installer->progress(0.25);
    EXPECT_EQ(screen->currentHUD()->labelText(), std::optional<std::string>("25 %"));
    // The rebuild ends only with this call; until then the HUD stays and follows the installer's
    // progress.
    installer->reinstalled(true, std::nullopt);
    settle(1);
    EXPECT_FALSE(isOpen());
}

TEST_F(SettingiCloud_TroubleShootingTest, NoInTheResetAlertChangesNothing) {
    auto store = link(ContextObjectFactory::kiCloud);
    show(store, "iCloud Drive");
    run("tap Reset Data");
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->message(), std::optional<std::string>("Are you sure you want to delete all your iCloud data?"));
    run("tap No");
    EXPECT_EQ(shownAlert(), nullptr);
    // The store records each unlink and erase, so an empty list shows that nothing was started
    // before the answer.
    EXPECT_TRUE(store->events.empty());
    EXPECT_TRUE(isOpen());
}

}  // namespace
}  // namespace kestrin::test
