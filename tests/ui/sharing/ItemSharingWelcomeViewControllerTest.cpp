/*
 * Drives the sharing welcome screen in its phone and tablet forms: which page and which right-hand
 * button a scroll offset leads to, what pressing that button does, and when the screen is recorded
 * as shown. The fixture loads the screen from its storyboard, inside a navigation controller
 * presented over a plain host, so a test can watch the host to see the screen leave. The segue
 * test stands apart: it runs the slide on a navigation stack of its own and loads no storyboard.
 */
#include "ui/sharing/ItemSharingWelcomeViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIStoryboard.h"
#include "tests/ui/sharing/SharingScreenFixture.h"
#include "ui/sharing/SharingPushNoAnimationSegue.h"

namespace kestrin::test {
namespace {

using Welcome = ItemSharingWelcomeViewController;

// The welcome of the device kind presented over a host screen.
class ItemSharingWelcomeTest : public SharingScreenTest {
protected:
    void SetUp() override {
        SharingScreenTest::SetUp();
        // The storyboards are looked up by name in present(), so they have to be registered before
        // a test body runs.
        Welcome::registerStoryboards();
    }
    void TearDown() override {
        window.reset();
        SharingScreenTest::TearDown();
    }
    // Gives null when the initial controller is not a navigation controller or when its top screen
    // is of another type, so callers assert the result before using it. The tablet kind is set
    // before the window and the storyboard are made.
    std::shared_ptr<Welcome> present(bool tablet) {
        if (tablet) useTablet();
        host = std::make_shared<platform::UIViewController>();
        window = showInWindow(host);
        auto initial = platform::UIStoryboard::storyboardWithName(tablet ? Welcome::kTabletStoryboardName
                                                                         : Welcome::kStoryboardName)
                           ->instantiateInitialViewController();
        auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(initial);
        if (!navigation) return nullptr;
        host->presentViewController(navigation, false);
        settle();
        return std::dynamic_pointer_cast<Welcome>(navigation->topViewController());
    }
    // Done is recognised by its system item, not by a title. A missing right button counts as not
    // Done.
    static bool showsDone(Welcome& welcome) {
        auto right = welcome.navigationItem()->rightBarButtonItem();
        return right && right->systemItem() == platform::UIBarButtonSystemItem::Done;
    }
    static bool alreadyShown() {
        return platform::NSUserDefaults::standardUserDefaults()->boolForKey(Welcome::kAlreadyShownKey);
    }

    std::shared_ptr<platform::UIViewController> host;
    std::shared_ptr<platform::UIWindow> window;
};

TEST_F(ItemSharingWelcomeTest, OffsetsChooseThePageAndTheButtonOnEachDevice) {
    struct Case {
        bool tablet;
        double offset;
        long page;
        bool done;
    };
    // The page changes just past the middle between two pages. The phone's content is 960 wide for
    // three pages, so a page is 320: 160 still gives page 0 and 161 gives page 1. Tablet pages are
    // 540 wide, which puts the changes after 270 and 810.
    const std::vector<Case> cases = {
        {false, 160, 0, false}, {false, 161, 1, false}, {false, 480, 1, false}, {false, 481, 2, true},
        {true, 270, 0, false},  {true, 271, 1, false},  {true, 810, 1, false},  {true, 811, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tablet ? "tablet " : "phone ") + std::to_string(c.offset));
        const auto metrics = Welcome::metricsForTablet(c.tablet);
        EXPECT_EQ(Welcome::pageForOffset(c.offset, metrics), c.page);
    }
    auto welcome = present(false);
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->mainScrollView->contentSize().width, 960);
    // The first four cases are the phone ones. A phone case added to the table has to stand among
    // them, and this count has to follow.
    const auto phoneCases = std::vector<Case>(cases.begin(), cases.begin() + 4);
    for (const auto& c : phoneCases) {
        SCOPED_TRACE(c.offset);
        // A swipe, not "Next": the page follows the offset.
        welcome->mainScrollView->setContentOffset({c.offset, 0});
        // Called by hand, so the screen reacts whether or not the scroll view reports an offset
        // set from code.
        welcome->scrollViewDidScroll(*welcome->mainScrollView);
        EXPECT_EQ(welcome->pageControl->currentPage(), c.page);
        EXPECT_EQ(showsDone(*welcome), c.done);
    }
    EXPECT_FALSE(alreadyShown()) << "paging records nothing";
}

TEST_F(ItemSharingWelcomeTest, NextStepsThroughThePagesAndDoneRecordsTheScreen) {
    auto welcome = present(false);
    ASSERT_TRUE(welcome);
    writePicture("sharing-welcome-page1.png");
    for (int step = 0; step < 2; ++step) {
        ASSERT_FALSE(showsDone(*welcome));
        welcome->navigationItem()->rightBarButtonItem()->performAction();
        settle(1);
    }
    EXPECT_EQ(welcome->pageControl->currentPage(), 2);
    ASSERT_TRUE(showsDone(*welcome));
    writePicture("sharing-welcome-page3.png");
    // Reaching the last page is not enough. The flag is expected only after Done is pressed, which
    // also takes the screen off the host.
    EXPECT_FALSE(alreadyShown());
    welcome->navigationItem()->rightBarButtonItem()->performAction();
    settle(1);
    EXPECT_TRUE(alreadyShown());
    EXPECT_FALSE(host->presentedViewController());
}

TEST_F(ItemSharingWelcomeTest, TheTabletWelcomeHasWiderPages) {
    auto welcome = present(true);
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->mainScrollView->contentSize().width, 1620);
    writePicture("sharing-welcome-tablet.png");
}

TEST_F(ItemSharingWelcomeTest, TheSlidingSegueReplacesTheSourceInTheStack) {
    auto log = std::make_shared<std::vector<std::string>>();
    auto root = std::make_shared<platform::UIViewController>();
    auto source = std::make_shared<platform::UIViewController>();
    auto destination = std::make_shared<LoggingViewController>("next", log);
    auto navigation = std::make_shared<platform::UINavigationController>(root);
    window = showInWindow(navigation);
    navigation->pushViewController(source, false);
    settle();
    SharingPushNoAnimationSegue segue("slide", source, destination);
    segue.perform();
    // The destination slides in over the source and is told at once.
    EXPECT_EQ(destination->view()->superview(), source->view());
    EXPECT_NE(std::find(log->begin(), log->end(), "next.viewDidAppear"), log->end());
    // During the slide the stack is unchanged, and the destination is only a subview of the
    // source's view. It takes the source's place once kDuration has passed.
    EXPECT_EQ(navigation->topViewController(), source);
    // Counted before the slide ends, so the comparison below shows a further viewDidAppear and not
    // the one sent at the start.
    const auto toldBeforeThePush = std::count(log->begin(), log->end(), "next.viewDidAppear");
    settle(SharingPushNoAnimationSegue::kDuration);
    EXPECT_EQ(navigation->viewControllers(),
              (std::vector<std::shared_ptr<platform::UIViewController>>{root, destination}));
    EXPECT_GT(std::count(log->begin(), log->end(), "next.viewDidAppear"), toldBeforeThePush) << "the push tells it again";
}

}  // namespace
}  // namespace kestrin::test
