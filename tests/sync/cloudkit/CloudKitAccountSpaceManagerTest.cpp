/*
 * Checks when the sync manager warns about items too big for the cloud and about full cloud
 * storage, and when it stays silent. Some tests let the real alert appear on a window, drive it by
 * tapping its button, and read the result from the root controller. Others replace the presenter
 * with a lambda that records each request and decides whether it counts as shown. The manager is
 * reached through static calls and one shared instance, so its state would leak between tests
 * without the reset around each one. Storage behaviour is checked by a table of event sequences,
 * each replayed against a fresh fixture.
 */
#include "sync/cloudkit/CloudKitAccountSpaceManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "sync/cloudkit/SyncSingletons.h"
#include "tests/ZMExtensions/ZMUITestCase.h"
#include "tests/support/TestPaths.h"
#include "ui/common/WarningAlert.h"

namespace kestrin::test {
namespace {

class CloudKitAccountSpaceManagerTest : public zm::test::ZMUITestCase {
protected:
    // The base fixture is set up first and torn down last, so the reset and the presenter change
    // happen inside its lifetime. Tests that need their own presenter simply overwrite this one in
    // their body.
    void SetUp() override {
        ZMUITestCase::SetUp();
        SyncSingletons::resetForTesting();
        // The app's presenter: alerts on the top screen.
        CloudKitAccountSpaceManager::setWarningPresenter(&WarningAlert::showOnTopController);
    }
    void TearDown() override {
        // Dropping the presenter here also discards any lambda a test installed; those capture
        // locals of the test body by reference and must not be called once it has ended.
        CloudKitAccountSpaceManager::setWarningPresenter({});
        SyncSingletons::resetForTesting();
        ZMUITestCase::TearDown();
    }
    // Writes the key window as a PNG of the suite's picture folder.
    static void picture(const std::string& name) {
        const auto folder = screenshotsFolder() / "sync-cloudkit";
        // Creates missing parent folders too and does nothing when the folder already exists, so
        // tests can write their pictures in any order.
        std::filesystem::create_directories(folder);
        std::ostringstream out, err;
        platform::TerminalPresenter presenter{out, err};
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / name).string(), &error)) << error;
    }
    // Gives null both when nothing is presented and when the presented controller is not an alert,
    // so callers assert on the result before using it.
    static std::shared_ptr<platform::UIAlertController> shownAlert(const platform::UIViewController& root) {
        return std::dynamic_pointer_cast<platform::UIAlertController>(root.presentedViewController());
    }
};

TEST_F(CloudKitAccountSpaceManagerTest, TheTooBigAlertIsShownOnceWhileOnScreen) {
    auto root = std::make_shared<platform::UIViewController>();
    auto window = showInWindow(root);

    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    settle();
    auto alert = shownAlert(*root);
    ASSERT_TRUE(alert);
    EXPECT_TRUE(CloudKitAccountSpaceManager::sharedInstance()->isTooBigWarningShown());
    EXPECT_EQ(alert->title(), "Warning");
    EXPECT_EQ(alert->message(),
              "One or more items that you have just created are too big to be synchronized with Cloud Kit.\n"
              "You can recognize them thanks to their red corner.");
    EXPECT_EQ(alert->preferredStyle(), platform::UIAlertControllerStyle::Alert);
    // Has to stop the test on failure: front() on an empty vector is undefined behaviour.
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions().front()->title(), "OK");
    EXPECT_EQ(alert->actions().front()->style(), platform::UIAlertActionStyle::Cancel);
    picture("too-big-alert.png");

    // A second too-big item while the alert is up: nothing more.
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    settle();
    EXPECT_EQ(shownAlert(*root), alert);
    // The presenter uses the top screen, so a wrongly repeated alert could sit on the first one
    // instead of on the root. Looking at the root alone would miss it.
    EXPECT_FALSE(alert->presentedViewController());

    // After "OK" the next too-big item shows it again.
    alert->actionTapped(alert->actions().front());
    settle();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(CloudKitAccountSpaceManager::sharedInstance()->isTooBigWarningShown());
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    settle();
    auto second = shownAlert(*root);
    ASSERT_TRUE(second);
    // The first alert is still held by the local variable, so its address cannot be reused and
    // different pointers really mean a new alert.
    EXPECT_NE(second, alert);
}

TEST_F(CloudKitAccountSpaceManagerTest, WithoutAScreenNothingIsShownNorRemembered) {
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    settle();
    // The flag must stay false after a failed showing; otherwise the call below, made once a
    // window exists, would be taken for a repeat and stay silent.
    EXPECT_FALSE(CloudKitAccountSpaceManager::sharedInstance()->isTooBigWarningShown());
    auto root = std::make_shared<platform::UIViewController>();
    auto window = showInWindow(root);
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    settle();
    EXPECT_TRUE(shownAlert(*root));
}

TEST_F(CloudKitAccountSpaceManagerTest, TheWarningGoesThroughTheInstalledPresenterOnly) {
    // A screen is up, but the warning is the presenter's to show.
    auto root = std::make_shared<platform::UIViewController>();
    auto window = showInWindow(root);
    struct Shown {
        std::string title, message, button;
    };
    std::vector<Shown> shown;
    // Keeps the callback handed over with the latest warning, so the test decides when that
    // warning counts as closed.
    std::function<void()> close;
    bool answer = true;
    CloudKitAccountSpaceManager::setWarningPresenter(
        [&](const std::string& title, const std::string& message, const std::string& button,
            std::function<void()> closed) {
            // Recorded before the answer is returned, so the list counts requests, including those
            // answered with false.
            shown.push_back({title, message, button});
            close = std::move(closed);
            return answer;
        });
    const auto manager = CloudKitAccountSpaceManager::sharedInstance();
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    // Two calls, one request: the first warning has not been closed yet. The check comes without
    // settling, so the manager has to ask the presenter during the call itself.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, CloudKitAccountSpaceManager::kTooBigTitle);
    EXPECT_EQ(shown[0].message, CloudKitAccountSpaceManager::kTooBigMessage);
    EXPECT_EQ(shown[0].button, "OK");
    EXPECT_TRUE(manager->isTooBigWarningShown());
    // Gives a stray alert the chance to appear before the root is checked.
    settle();
    EXPECT_FALSE(root->presentedViewController());
    // Closed: the next one is shown again; a presenter without a screen keeps nothing.
    close();
    EXPECT_FALSE(manager->isTooBigWarningShown());
    answer = false;
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    // The count rises from 1 to 2 because the manager did ask again after the close; the false
    // answer is what keeps the flag down.
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_FALSE(manager->isTooBigWarningShown());
    // Without a presenter nothing is shown nor kept.
    CloudKitAccountSpaceManager::setWarningPresenter({});
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_FALSE(manager->isTooBigWarningShown());
}

// The storage-full rule, event by event: a quota error ("full"), a successful
// upload ("free"), a quota error while no screen can show the warning
// ("full-unseen"). Each row gives the warnings shown, the state updates
// posted and the state at the end.
struct StorageCase {
    // Becomes the suffix of the generated test's name, so it must be unique and made of characters
    // GoogleTest accepts there.
    const char* name;
    std::vector<std::string> events;
    int warnings;
    int updates;
    bool fullAtEnd;
};

// Inherits the fixture's reset and presenter handling, and adds one StorageCase per run.
class CloudKitStorageFullTest : public CloudKitAccountSpaceManagerTest,
                                public ::testing::WithParamInterface<StorageCase> {};

TEST_P(CloudKitStorageFullTest, WarnsOnceEachTimeTheStorageBecomesFull) {
    const StorageCase& row = GetParam();
    std::vector<std::string> shown;
    bool screen = true;
    CloudKitAccountSpaceManager::setWarningPresenter(
        [&](const std::string& title, const std::string& message, const std::string& button, std::function<void()>) {
            // Refuses before recording, so only warnings that were really shown are counted,
            // unlike a plain count of requests.
            if (!screen) return false;
            shown.push_back(title + "|" + message + "|" + button);
            return true;
        });
    int updates = 0;
    // Captures the state as an observer sees it during the post. Reading it after the call would
    // not reveal an update posted before the state had changed.
    bool fullWhenPosted = false;
    auto token = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        CloudKitAccountSpaceManager::kAccountSpaceUpdateNotification, nullptr, [&](const platform::NSNotification&) {
            ++updates;
            fullWhenPosted = CloudKitAccountSpaceManager::isAccountFull();
        });
    for (const auto& event : row.events) {
        // Set anew for each event, so an unseen error affects only itself and the next event has a
        // screen again.
        screen = event != "full-unseen";
        if (event == "free") {
            CloudKitAccountSpaceManager::accountHasNowFreeSpace();
            EXPECT_FALSE(fullWhenPosted) << "a screen refreshing on the update reads the free state";
        } else {
            CloudKitAccountSpaceManager::accountIsFull();
        }
    }
    EXPECT_EQ(static_cast<int>(shown.size()), row.warnings);
    // Read straight after the loop, so updates have to reach the observer before the manager's
    // calls return.
    EXPECT_EQ(updates, row.updates);
    EXPECT_EQ(CloudKitAccountSpaceManager::isAccountFull(), row.fullAtEnd);
    for (const auto& warning : shown)
        EXPECT_EQ(warning, std::string("Not Enough Storage|") + CloudKitAccountSpaceManager::kNotEnoughStorageMessage + "|OK");
}

// For full, full, free, full: the first error warns and posts, the second does neither, the upload
// posts, and the last error warns and posts, giving 2 warnings and 3 updates. For full-unseen,
// full, full: the first error posts without a warning, the second shows the owed warning without
// posting, and the third is silent, giving 1 and 1.
INSTANTIATE_TEST_SUITE_P(
    Events, CloudKitStorageFullTest,
    ::testing::Values(StorageCase{"NothingHappened", {}, 0, 0, false},
                      StorageCase{"FreeWhenNotFullPostsNothing", {"free", "free"}, 0, 0, false},
                      StorageCase{"TwoQuotaErrorsInARow", {"full", "full"}, 1, 1, true},
                      StorageCase{"FreeAgainThenFullWarnsAgain", {"full", "full", "free", "full"}, 2, 3, true},
                      StorageCase{"FullThenFreeTwice", {"full", "free", "free"}, 1, 2, false},
                      StorageCase{"AnUnseenWarningIsShownByTheNextError", {"full-unseen", "full", "full"}, 1, 1, true},
                      StorageCase{"UnseenThenFreeShowsNothing", {"full-unseen", "free"}, 0, 2, false}),
    [](const ::testing::TestParamInfo<StorageCase>& info) { return std::string(info.param.name); });

TEST_F(CloudKitAccountSpaceManagerTest, TheStorageWarningIsAnAlertWithOneOK) {
    auto root = std::make_shared<platform::UIViewController>();
    auto window = showInWindow(root);
    CloudKitAccountSpaceManager::accountIsFull();
    settle();
    auto alert = shownAlert(*root);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Not Enough Storage");
    EXPECT_EQ(alert->message(),
              "This device cannot be synchronized anymore because there is not enough iCloud storage available.\n"
              "You can manage your storage in your device's settings.");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions().front()->title(), "OK");
    // Unlike the too-big flag, which closing the alert clears, this one has to outlast the tap on
    // OK for the later error to stay silent.
    EXPECT_TRUE(CloudKitAccountSpaceManager::sharedInstance()->alertAlreadyDisplayed());
    picture("storage-full-alert.png");
    // Closing it does not warn again while the storage stays full.
    alert->actionTapped(alert->actions().front());
    settle();
    CloudKitAccountSpaceManager::accountIsFull();
    settle();
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(CloudKitAccountSpaceManagerTest, TheSharedInstanceIsMadeOnceAcrossThreads) {
    std::shared_ptr<CloudKitAccountSpaceManager> a;
    std::thread other([&] { a = CloudKitAccountSpaceManager::sharedInstance(); });
    auto b = CloudKitAccountSpaceManager::sharedInstance();
    // The join must come before the comparison: the other thread writes the pointer, and reading
    // it earlier would be a data race.
    other.join();
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace kestrin::test
