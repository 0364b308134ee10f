// The Dropbox import progress screen and the Dropbox introduction, which no
// code of the app opens, shown in a key window as a presenter would.
#include <atomic>
#include <thread>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITextView.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/browse/BrowseWindowBase.h"
#include "ui/sync/DropboxWelcomeViewController.h"
#include "ui/sync/ImportingDropboxViewController.h"

namespace fs = std::filesystem;

namespace kestrin::test {
namespace {

// Hosts either screen in the browse window and keeps the navigation controller, so a test can see
// whether a screen is still on top or has gone. Storyboards and user defaults are shared by the
// whole process, so a test that changes them has to put them right itself.
class DropboxIntroScreensTest : public BrowseWindowBase<TestDevice> {
protected:
    void TearDown() override {
        // The screens are let go before the base class takes down what they were shown in.
        navigation.reset();
        BrowseWindowBase::TearDown();
    }
    void picture(const std::string& file) {
        const fs::path folder = screenshotsFolder() / "ui-sync";
        fs::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / file).string(), &error)) << error;
    }
    // The import screen for an app folder of `items` files, pushed over a host.
    std::shared_ptr<ImportingDropboxViewController> openImport(int64_t items) {
        // The counter ignores the folder it is asked about and gives the same number each time, so
        // the expected progress depends only on the notifications posted.
        auto screen = std::make_shared<ImportingDropboxViewController>([items](const std::string&) { return items; });
        screen->setCloudName("Dropbox");
        // The plain controller underneath gives the import screen something to return to when it
        // removes itself.
        navigation = std::make_shared<platform::UINavigationController>(std::make_shared<platform::UIViewController>());
        show(navigation);
        navigation->pushViewController(screen, false);
        // A notification posted before the screen observes would be lost and the count would come
        // out short, so the helper returns only once it listens.
        EXPECT_TRUE(settleUntil([&] { return screen->isObserving(); }));
        return screen;
    }
    void postDownloaded() {
        platform::NSNotificationCenter::defaultCenter().postNotificationName(
            ImportingDropboxViewController::kItemDownloadedNotification);
    }

    std::shared_ptr<platform::UINavigationController> navigation;
};

TEST_F(DropboxIntroScreensTest, TheImportScreenFollowsDownloadsFromAnyThreadAndGoesWhenAllArrived) {
    auto screen = openImport(4);
    EXPECT_EQ(screen->title().value_or(""), "Initialize Dropbox storage");
    EXPECT_EQ(screen->subTitleLabel()->text().value_or(""), "Dropbox items were detected.");
    EXPECT_EQ(screen->waitTextView()->text(), "The Dropbox items are downloading.\n\nPlease wait...");
    EXPECT_TRUE(screen->navigationItem()->hidesBackButton());
    picture("dropbox-importing.png");

    // Three downloads announced on three threads at once: none is lost.
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) threads.emplace_back([this] { postDownloaded(); });
    for (auto& thread : threads) thread.join();
    // Joining the threads proves only that the notifications were posted; the main loop still has
    // to run before the count and the bar are read.
    settle(0);
    EXPECT_EQ(screen->nbrRemoteItemsDownloaded(), 3);
    // Three of four items give 3 / 4 = 0.75, and the screen must stay as long as one is
    // outstanding.
    EXPECT_FLOAT_EQ(screen->progressView()->progress(), 0.75f);
    EXPECT_EQ(navigation->topViewController(), screen);

    // The fourth of four completes the import, and the screen removes itself without a tap.
    postDownloaded();
    EXPECT_TRUE(settleUntil([&] { return navigation->topViewController() != screen; }));
}

TEST_F(DropboxIntroScreensTest, AnEmptyAppFolderFillsTheBarAndTheBackButtonComesBackAfterTenSeconds) {
    auto screen = openImport(0);
    postDownloaded();
    settle(0);
    // With zero items expected there is nothing to divide by, yet one arrival must give a full
    // bar. The screen does not leave by itself in this case, so the back button is the way out.
    EXPECT_FLOAT_EQ(screen->progressView()->progress(), 1.0f);
    EXPECT_EQ(navigation->topViewController(), screen);
    // One second before the delay ends the button is still hidden. The further 1.5 seconds pass
    // the limit by half a second, so the two checks enclose it.
    settle(ImportingDropboxViewController::kBackButtonDelay - 1);
    EXPECT_TRUE(screen->navigationItem()->hidesBackButton());
    settle(1.5);
    EXPECT_FALSE(screen->navigationItem()->hidesBackButton());
    navigation->popViewControllerAnimated(false);
    settle(0);
    // Gone: later notifications change nothing.
    postDownloaded();
    settle(0);
    // The count is still the 1 from the start of the test.
    EXPECT_EQ(screen->nbrRemoteItemsDownloaded(), 1);
}

TEST_F(DropboxIntroScreensTest, TheWelcomePagesTurnNextIntoDoneOnTheLastPageOfEachDevice) {
    struct Case {
        bool tablet;
        double lastPageStart;
    };
    // The phone comes first because useTablet is not undone within the loop. The numbers are the
    // last offsets that still count as page 1: on the phone 480 is page 1 and 481 is page 2, on
    // the tablet 810 and 811.
    for (const Case c : {Case{false, 480}, Case{true, 810}}) {
        SCOPED_TRACE(c.tablet ? "tablet" : "phone");
        if (c.tablet) useTablet();
        // The registry is emptied and filled anew on each pass, so nothing registered earlier can
        // answer for the name looked up below.
        platform::UIStoryboard::resetRegistry();
        DropboxWelcomeViewController::registerStoryboards();
        const auto name = c.tablet ? DropboxWelcomeViewController::kTabletStoryboardName
                                   : DropboxWelcomeViewController::kStoryboardName;
        auto host = std::make_shared<platform::UIViewController>();
        show(host);
        auto initial = platform::UIStoryboard::storyboardWithName(name)->instantiateInitialViewController();
        navigation = std::dynamic_pointer_cast<platform::UINavigationController>(initial);
        ASSERT_TRUE(navigation);
        host->presentViewController(navigation, false);
        settle(1);
        auto screen = std::dynamic_pointer_cast<DropboxWelcomeViewController>(navigation->topViewController());
        ASSERT_TRUE(screen);
        // The button is looked up at each use, so the checks hold even if the screen puts a new
        // item in its place.
        const auto button = [&] { return screen->navigationItem()->rightBarButtonItem(); };
        EXPECT_EQ(button()->title().value_or(""), "Next");
        picture(c.tablet ? "dropbox-welcome-tablet.png" : "dropbox-welcome.png");

        // "Next" on page 1 scrolls to page 2, where the button becomes "Done".
        runCommand("tap Next", 1);
        EXPECT_EQ(screen->pageControl()->currentPage(), 1);
        EXPECT_EQ(button()->title().value_or(""), "Next");
        runCommand("tap Next", 1);
        EXPECT_EQ(screen->pageControl()->currentPage(), 2);
        EXPECT_NE(button()->title().value_or(""), "Next");
        picture(c.tablet ? "dropbox-welcome-tablet-last.png" : "dropbox-welcome-last.png");
        // The limit between the last two pages.
        screen->mainScrollView()->setContentOffset({c.lastPageStart, 0});
        EXPECT_EQ(screen->pageControl()->currentPage(), 1);
        screen->mainScrollView()->setContentOffset({c.lastPageStart + 1, 0});
        EXPECT_EQ(screen->pageControl()->currentPage(), 2);

        // Reaching the last page is not enough to count the introduction as shown; the key is
        // stored once it is finished.
        EXPECT_FALSE(platform::NSUserDefaults::standardUserDefaults()->boolForKey(
            DropboxWelcomeViewController::kAlreadyShownKey));
        screen->doneButtonPressed();
        settle(1);
        EXPECT_FALSE(host->presentedViewController());
        EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults()->boolForKey(
            DropboxWelcomeViewController::kAlreadyShownKey));
        // The defaults outlive the pass. Left in place, the key would make the check before the
        // dismissal fail on the tablet and would carry over into later tests.
        platform::NSUserDefaults::standardUserDefaults()->removeObjectForKey(
            DropboxWelcomeViewController::kAlreadyShownKey);
    }
}

}  // namespace
}  // namespace kestrin::test
