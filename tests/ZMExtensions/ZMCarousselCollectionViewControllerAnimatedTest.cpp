/*
 * Follows a carousel that turns its own pages on a repeating timer, by letting time pass and
 * comparing the scroll position with the page control. After the last page the carousel moves onto
 * an extra copy of the first one and then jumps back to item 0, so the loop looks endless while
 * the reported count stays the same. Dragging, the application state and the view's disappearance
 * stop or restart the timer, partly depending on the automaticAnimation flag. Carousels are put
 * into a list so that their timers can be stopped at the end.
 */
#include "ZMExtensions/ZMCarousselCollectionViewControllerAnimated.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CarousselTestSupport.h"
#include "ZMTestSupport.h"
#include "ZMUITestCase.h"
#include "platform/dispatch/NSTimer.h"

namespace {

using zm::test::TextCarousel;

class ZMCarousselCollectionViewControllerAnimatedTest : public zm::test::ZMUITestCase {
protected:
    // The flag and the page control are set before the carousel goes into a window, because
    // appearing is what starts the timer, fills the page control and, with automatic set, makes
    // the first move. The window is kept in a member so that it outlives this call.
    std::shared_ptr<TextCarousel> show(std::vector<std::string> texts, bool automatic = false) {
        auto carousel = std::make_shared<TextCarousel>(std::move(texts));
        carousel->automaticAnimation = automatic;
        carousel->pageControl = std::make_shared<platform::UIPageControl>();
        window_ = showInWindow(carousel);
        return carousel;
    }

    // The item at the scroll position and the page control's page.
    static std::pair<long, long> where(TextCarousel& carousel) {
        // Read as a pair, because the two can disagree: the scroll position may stand on the copy
        // of the first page, for which the page control has no page.
        return {carousel.myPage(), carousel.pageControl->currentPage()};
    }

    // Stopping comes before the base fixture's own teardown. A carousel is covered only if its
    // test put it into keep_.
    void TearDown() override {
        // The timers hold their carousels; let them go.
        for (auto& c : keep_) c->stopAutoMove();
        ZMUITestCase::TearDown();
    }

    std::shared_ptr<platform::UIWindow> window_;
    std::vector<std::shared_ptr<TextCarousel>> keep_;
};

TEST_F(ZMCarousselCollectionViewControllerAnimatedTest, ThreePagesLoopForwardThroughTheCopyOfTheFirst) {
    auto carousel = show({"a", "b", "c"});
    keep_.push_back(carousel);
    EXPECT_TRUE(carousel->controllerIsVisible);
    ASSERT_TRUE(carousel->timerAutoChangePage());
    EXPECT_DOUBLE_EQ(carousel->timerAutoChangePage()->timeInterval(), 8.0);
    EXPECT_EQ(carousel->pageControl->numberOfPages(), 3);
    EXPECT_EQ(where(*carousel), std::make_pair(0L, 0L));

    // Stops just short of the interval of 8 and then goes the last 0.1, which shows that the move
    // comes at the tick and not before.
    settle(7.9);
    EXPECT_EQ(where(*carousel), std::make_pair(0L, 0L));
    settle(0.1);
    EXPECT_EQ(where(*carousel), std::make_pair(1L, 1L));
    settle(8);
    EXPECT_EQ(where(*carousel), std::make_pair(2L, 2L));
    EXPECT_FALSE(carousel->isDummyMode);

    // Onto the copy of the first page (which shows content 0), then at once back to item 0.
    carousel->shown.clear();
    // This is the third tick, from page 2. Since the record was cleared just before, an entry for
    // item 3 can come only from this move.
    settle(8);
    EXPECT_EQ(carousel->shown[3], "a");
    EXPECT_FALSE(carousel->isDummyMode);
    EXPECT_EQ(where(*carousel), std::make_pair(0L, 0L));
    EXPECT_EQ(carousel->currentPage(), 0);
    // The extra item is gone again once the jump is done, so the data source is back to the three
    // real pages.
    EXPECT_EQ(carousel->collectionView()->numberOfItemsInSection(0), 3);
    EXPECT_EQ(carousel->pageControl->numberOfPages(), 3);  // the copy never counts

    // One more tick shows that the loop goes on as before and that the jump back did not stop the
    // timer.
    settle(8);
    EXPECT_EQ(where(*carousel), std::make_pair(1L, 1L));
}

TEST_F(ZMCarousselCollectionViewControllerAnimatedTest, AutomaticAnimationMovesAsSoonAsTheViewAppears) {
    auto carousel = show({"a", "b", "c"}, true);
    keep_.push_back(carousel);
    // Page 1 is reached with no time passed, so this move comes from appearing and not from a
    // tick.
    EXPECT_EQ(where(*carousel), std::make_pair(1L, 1L));
    settle(8);
    EXPECT_EQ(where(*carousel), std::make_pair(2L, 2L));

    // Leaving stops the timer; the background and the foreground are heard.
    carousel->applicationDidEnterInBackground();
    EXPECT_FALSE(carousel->timerAutoChangePage());
    // Long enough for two ticks of 8, so a timer still running would have moved the page.
    settle(20);
    EXPECT_EQ(where(*carousel), std::make_pair(2L, 2L));
    carousel->applicationWillEnterInForeground();
    // The carousel left from the last page; coming back leaves it on page 0 with a timer running
    // again.
    EXPECT_EQ(where(*carousel), std::make_pair(0L, 0L));
    EXPECT_TRUE(carousel->timerAutoChangePage());

    carousel->viewWillDisappear(false);
    EXPECT_FALSE(carousel->controllerIsVisible);
    EXPECT_FALSE(carousel->timerAutoChangePage());
}

TEST_F(ZMCarousselCollectionViewControllerAnimatedTest, WithoutAutomaticAnimationTheAppStateChangesNothing) {
    auto carousel = show({"a", "b"});
    keep_.push_back(carousel);
    // The timer object is kept, because comparing pointers also catches one that was stopped and
    // replaced by another.
    const auto timer = carousel->timerAutoChangePage();
    carousel->applicationDidEnterInBackground();
    carousel->applicationWillEnterInForeground();
    EXPECT_EQ(carousel->timerAutoChangePage(), timer);
    EXPECT_EQ(where(*carousel), std::make_pair(0L, 0L));
    // The timer survives the view going away.
    carousel->viewWillDisappear(false);
    EXPECT_EQ(carousel->timerAutoChangePage(), timer);
}

TEST_F(ZMCarousselCollectionViewControllerAnimatedTest, OneContentJumpsBackEveryTick) {
    auto carousel = show({"only"});
    keep_.push_back(carousel);
    for (int tick = 0; tick < 3; ++tick) {
        settle(8);
        // With a single page, each tick ends where it began. Three ticks show that the state is
        // restored every time and not just once.
        EXPECT_EQ(where(*carousel), std::make_pair(0L, 0L));
        EXPECT_FALSE(carousel->isDummyMode);
    }
}

TEST_F(ZMCarousselCollectionViewControllerAnimatedTest, EmptyContentTicksChangeNothing) {
    auto carousel = show({});
    keep_.push_back(carousel);
    // Five intervals pass with no content, so a tick has to cope with having no page to go to.
    settle(40);
    EXPECT_EQ(carousel->currentPage(), 0);
    EXPECT_FALSE(carousel->isDummyMode);
    EXPECT_EQ(carousel->collectionView()->numberOfItemsInSection(0), 0);
    // With no content even index 0 is out of range, and the answer is an empty optional.
    EXPECT_FALSE(carousel->objectAtIndexPath(platform::NSIndexPath::indexPathForItem(0, 0)).has_value());
    carousel->didPageChange(0);
    EXPECT_EQ(carousel->pageControl->currentPage(), 0);
}

TEST_F(ZMCarousselCollectionViewControllerAnimatedTest, ADragRestartsTheWaitFromThePageChosen) {
    auto carousel = show({"a", "b", "c", "d"});
    keep_.push_back(carousel);
    // Five of the eight seconds are used up before the drag, so the old timer would have fired
    // three seconds after it.
    settle(5);
    auto view = carousel->collectionView();
    carousel->scrollViewWillBeginDragging(*view);
    EXPECT_FALSE(carousel->timerAutoChangePage());
    view->setContentOffset({600, 0});
    platform::CGPoint target{600, 0};
    // The release speed of 0.2 is slow, so the carousel goes one page on from page 0, where the
    // drag began, and scrolls there itself.
    carousel->scrollViewWillEndDraggingWithVelocityTargetContentOffset(*view, {0.2, 0}, &target);
    // The slow release scrolled to page 1 and the end of that scroll started a new timer.
    EXPECT_EQ(where(*carousel), std::make_pair(1L, 1L));
    ASSERT_TRUE(carousel->timerAutoChangePage());
    // A full new interval is waited out: no move after 7.9, and the move at 8 counted from the end
    // of the drag.
    settle(7.9);
    EXPECT_EQ(where(*carousel), std::make_pair(1L, 1L));
    settle(0.1);
    EXPECT_EQ(where(*carousel), std::make_pair(2L, 2L));
}

TEST_F(ZMCarousselCollectionViewControllerAnimatedTest, CountIsTheSameForEverySectionAndTheBaseContentLogs) {
    auto carousel = show({"a", "b"});
    keep_.push_back(carousel);
    auto view = carousel->collectionView();
    EXPECT_EQ(carousel->collectionViewNumberOfItemsInSection(*view, 0), 2);
    // Section 7 does not exist in the view; the count is given without looking at the section
    // number.
    EXPECT_EQ(carousel->collectionViewNumberOfItemsInSection(*view, 7), 2);

    // The capture has to exist before the call that logs, or the message would be missed.
    zm::test::LogCapture log;
    zm::ZMCarousselCollectionViewControllerAnimated base(zm::test::horizontalLayout());
    EXPECT_TRUE(base.dataContent().empty());
    EXPECT_TRUE(log.contains("to be subclass"));
}

}  // namespace
