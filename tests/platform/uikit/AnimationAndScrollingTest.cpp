/*
 * Checks two parts of the view layer: block animations with their completions, and a paging scroll
 * view driven by synthesized touches. An animation's end state is readable as soon as the animate
 * call returns, while the moment of its completion depends on the timing mode. The first test
 * relies on the default mode; the second switches to the clock and moves time on with settle().
 * The paging test records delegate calls as text, so their order can be compared as one list.
 */
#include <gtest/gtest.h>

#include "platform/terminal/TouchSynthesizer.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIScrollViewDelegate.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewAnimationTiming.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;
using Log = std::vector<std::string>;

using AnimationAndScrollingTest = UIKitTestCase;

TEST_F(AnimationAndScrollingTest, AnimationsApplyTheirEndStateAtOnce) {
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {10, 10}});
    bool finished = false;
    UIView::animateWithDuration(0.3, 0.1, 0, [&] { view->setAlpha(0); }, [&](bool done) { finished = done; });
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_TRUE(finished);  // completion at once by default
}

TEST_F(AnimationAndScrollingTest, OnTheClockTheCompletionWaitsForDelayAndDuration) {
    UIViewAnimationTiming::setMode(UIViewAnimationTiming::Mode::Clock);
    auto view = std::make_shared<UIView>();
    bool finished = false;
    // The delay of 0.1 and the duration of 0.7 put the completion at 0.8 seconds. Settling 0.79
    // must leave it pending, and 0.02 more, 0.81 in total, must deliver it.
    UIView::animateWithDurationUsingSpring(0.7, 0.1, 0.7, 0.7, 0, [&] { view->setTransform(CGAffineTransformMakeScale(3, 3)); },
                                           [&](bool) { finished = true; });
    EXPECT_EQ(view->transform(), CGAffineTransformMakeScale(3, 3));
    EXPECT_EQ(UIViewAnimationTiming::pendingCompletions(), 1);
    settle(0.79);
    EXPECT_FALSE(finished);
    settle(0.02);
    EXPECT_TRUE(finished);
    // Without animations the completion still comes on a later turn.
    finished = false;
    UIView::performWithoutAnimation([&] {
        UIView::animateWithDuration(5, [] {}, [&](bool) { finished = true; });
    });
    EXPECT_FALSE(finished);
    settle();
    EXPECT_TRUE(finished);
}

class Pager : public UIScrollViewDelegate {
public:
    Log log;
    void scrollViewWillBeginDragging(UIScrollView&) override { log.push_back("willBeginDragging"); }
    // target points at the offset where the scroll view means to come to rest, so the log shows
    // that the page is already chosen when the finger lifts.
    void scrollViewWillEndDraggingWithVelocityTargetContentOffset(UIScrollView&, CGPoint velocity, CGPoint* target) override {
        log.push_back(std::string("willEndDragging ") + (velocity.x > 0 ? "forward" : "back") + " to " +
                      std::to_string(static_cast<int>(target->x)));
    }
    void scrollViewDidEndDraggingWillDecelerate(UIScrollView&, bool decelerate) override {
        log.push_back(decelerate ? "decelerate" : "stop");
    }
    void scrollViewDidEndDecelerating(UIScrollView& s) override {
        log.push_back("didEndDecelerating at " + std::to_string(static_cast<int>(s.contentOffset().x)));
    }
};

TEST_F(AnimationAndScrollingTest, PagingDragSnapsToTheNextPage) {
    auto screen = std::make_shared<UIViewController>();
    showInWindow(screen);
    auto scroll = std::make_shared<UIScrollView>(CGRect{{0, 100}, {300, 200}});
    scroll->setContentSize({900, 200});
    scroll->setPagingEnabled(true);
    auto pager = std::make_shared<Pager>();
    scroll->setDelegate(pager);
    screen->view()->addSubview(scroll);
    // A quick stroke to the left by 100 points: the next page.
    TouchSynthesizer().swipe({250, 200}, {150, 200}, 0.1, scroll);
    // Pages are as wide as the view, 300 points. The stroke moves the content by 100, less than
    // half a page, so the speed and not the distance picks page 300.
    EXPECT_EQ(scroll->contentOffset().x, 300);
    EXPECT_EQ(pager->log, (Log{"willBeginDragging", "willEndDragging forward to 300", "decelerate",
                               "didEndDecelerating at 300"}));
    // A slow short drag back settles where the page is nearest.
    pager->log.clear();
    TouchSynthesizer().stroke({{100, 200}, {120, 200}, {140, 200}}, 0.5, scroll);
    // The finger moves 40 points back, which takes the offset no lower than 260. The nearest
    // multiple of 300 is still 300.
    EXPECT_EQ(scroll->contentOffset().x, 300);
    scroll->setContentOffset({600, 0}, true);
    EXPECT_EQ(scroll->contentOffset().x, 600);
    // The offset never rests past the content.
    scroll->scrollRectToVisible({{850, 0}, {100, 10}}, false);
    // The rectangle ends at 950 but the content at 900, so the largest offset is 900 - 300 = 600.
    EXPECT_EQ(scroll->contentOffset().x, 600);
}

}  // namespace
}  // namespace kestrin::test
