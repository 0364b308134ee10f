/*
 * Drives a page slideshow through a storyboard segue, timed steps and swipes, and checks which
 * page is shown and what the page control says. The make helper puts the slides in a window and
 * then runs the segue that hands them the page view. A test then acts by animateSlider, a swipe or
 * a delegate call, lets time pass with settle and reads the page through shownIndex.
 */
#include "ZMExtensions/ZMCarousselPageViewController.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ZMUITestCase.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/uikit/UIStoryboardSegue.h"

namespace {

using platform::UIPageViewController;
using platform::UIPageViewControllerNavigationDirection;
using platform::UIViewController;
using zm::ZMCarousselPageViewController;

// Supplies the pages from a public list, which a test can empty in mid-run, and counts initData
// calls to show whether the segue was taken up.
class Slides : public ZMCarousselPageViewController {
public:
    std::vector<std::shared_ptr<UIViewController>> getViewControllers() override { return pages; }
    void initData() override { ++initCalls; }
    std::vector<std::shared_ptr<UIViewController>> pages;
    int initCalls = 0;
};

class ZMCarousselPageViewControllerTest : public zm::test::ZMUITestCase {
protected:
    std::shared_ptr<Slides> make(int pages) {
        auto slides = std::make_shared<Slides>();
        for (int i = 0; i < pages; ++i) slides->pages.push_back(std::make_shared<UIViewController>());
        slides->pageControl = std::make_shared<platform::UIPageControl>();
        window_ = showInWindow(slides);
        pageView_ = std::make_shared<UIPageViewController>();
        platform::UIStoryboardSegue segue("embed", slides, pageView_);
        // The list and the page control must be filled in before this call, because it shows the
        // first page and sets the page count.
        slides->prepareForSegue(segue, {});
        return slides;
    }

    // Gives -1 while nothing is shown, as front() may not be called on an empty list.
    long shownIndex(Slides& slides) const {
        return pageView_->viewControllers().empty() ? -1 : slides.indexOfViewController(pageView_->viewControllers().front());
    }

    void TearDown() override {
        // Comes before the base teardown, so that no timer is left running. A test that makes its
        // own slides leaves slides_ empty, hence the check.
        if (slides_) slides_->stopSliderAnimation();
        ZMUITestCase::TearDown();
    }

    std::shared_ptr<platform::UIWindow> window_;
    std::shared_ptr<UIPageViewController> pageView_;
    std::shared_ptr<Slides> slides_;
};

TEST_F(ZMCarousselPageViewControllerTest, TheSegueInstallsThePages) {
    slides_ = make(3);
    EXPECT_EQ(slides_->pageController, pageView_);
    EXPECT_EQ(slides_->initCalls, 1);
    EXPECT_EQ(pageView_->delegate().get(), static_cast<platform::UIPageViewControllerDelegate*>(slides_.get()));
    EXPECT_EQ(pageView_->dataSource().get(), static_cast<platform::UIPageViewControllerDataSource*>(slides_.get()));
    EXPECT_EQ(shownIndex(*slides_), 0);
    EXPECT_EQ(slides_->pageControl->numberOfPages(), 3);
    EXPECT_EQ(slides_->pageControl->currentPage(), 0);
    EXPECT_TRUE(slides_->view()->isUserInteractionEnabled());
    EXPECT_TRUE(slides_->pageControl->hidesForSinglePage);
    EXPECT_EQ(slides_->pageControl->currentPageIndicatorTintColor, platform::UIColor::whiteColor());
    EXPECT_EQ(slides_->pageControl->pageIndicatorTintColor, platform::UIColor::colorWithWhite(1, 0.3));
}

TEST_F(ZMCarousselPageViewControllerTest, OtherSegueDestinationsChangeNothing) {
    auto slides = std::make_shared<Slides>();
    platform::UIStoryboardSegue segue("show", slides, std::make_shared<UIViewController>());
    slides->prepareForSegue(segue, {});
    EXPECT_FALSE(slides->pageController);
    EXPECT_EQ(slides->initCalls, 0);
}

TEST_F(ZMCarousselPageViewControllerTest, SlideshowStartsAtOnceAndMovesForwardEveryPeriod) {
    slides_ = make(3);
    // A first delay of 0 makes the first step at once: page 1 is shown before any settle.
    slides_->animateSlider(0, 3);
    EXPECT_EQ(shownIndex(*slides_), 1);
    EXPECT_EQ(slides_->pageControl->currentPage(), 1);
    std::vector<long> seen;
    for (int step = 0; step < 4; ++step) {
        settle(3);
        seen.push_back(shownIndex(*slides_));
        EXPECT_EQ(slides_->pageControl->currentPage(), seen.back());
    }
    // Starting from page 1, four periods give 2, then 0 by wrapping after the last of three pages,
    // then 1 and 2.
    EXPECT_EQ(seen, (std::vector<long>{2, 0, 1, 2}));
}

TEST_F(ZMCarousselPageViewControllerTest, SlideshowWithAFirstDelay) {
    slides_ = make(3);
    slides_->animateSlider(5, 3);
    EXPECT_TRUE(slides_->isAnimationTurnOn());
    // 4.9 is just short of the delay of 5 and the further 0.1 reaches it, so the first step
    // follows the delay and not the period of 3.
    settle(4.9);
    EXPECT_EQ(shownIndex(*slides_), 0);
    settle(0.1);
    EXPECT_EQ(shownIndex(*slides_), 1);
    settle(3);
    EXPECT_EQ(shownIndex(*slides_), 2);
    slides_->stopSliderAnimation();
    EXPECT_FALSE(slides_->timer());
    settle(10);
    EXPECT_EQ(shownIndex(*slides_), 2);
}

TEST_F(ZMCarousselPageViewControllerTest, SwipesDoNotWrapAndPagesOutsideTheListHaveNoNeighbours) {
    slides_ = make(3);
    // Page 0 has nothing before it and page 2 nothing after it, so both swipes are refused,
    // although the timed slideshow does go from the last page to the first.
    EXPECT_FALSE(pageView_->simulateUserSwipe(UIPageViewControllerNavigationDirection::Reverse));
    EXPECT_TRUE(pageView_->simulateUserSwipe(UIPageViewControllerNavigationDirection::Forward));
    EXPECT_TRUE(pageView_->simulateUserSwipe(UIPageViewControllerNavigationDirection::Forward));
    EXPECT_EQ(slides_->pageControl->currentPage(), 2);
    EXPECT_FALSE(pageView_->simulateUserSwipe(UIPageViewControllerNavigationDirection::Forward));
    auto stranger = std::make_shared<UIViewController>();
    EXPECT_FALSE(slides_->pageViewControllerViewControllerBeforeViewController(*pageView_, stranger));
    EXPECT_FALSE(slides_->pageViewControllerViewControllerAfterViewController(*pageView_, stranger));
    EXPECT_EQ(slides_->indexOfViewController(stranger), ZMCarousselPageViewController::NSNotFound);
}

TEST_F(ZMCarousselPageViewControllerTest, AStepDuringASwipeWaitsAndTheNextComesAFullPeriodAfter) {
    slides_ = make(3);
    slides_->animateSlider(3, 3);
    settle(2);
    // The delegate calls are made by hand, because the swipe has to be still unfinished when the
    // step at 3 comes due.
    slides_->pageViewControllerWillTransitionToViewControllers(*pageView_, {slides_->pages[1]});
    settle(1);  // the step falls in the swipe: no move
    EXPECT_EQ(shownIndex(*slides_), 0);
    settle(1);
    // The new page must be in place before the finish call, after which the page control is
    // expected to name it.
    pageView_->setViewControllers({slides_->pages[1]}, UIPageViewControllerNavigationDirection::Forward, false);
    slides_->pageViewControllerDidFinishAnimatingPreviousViewControllersTransitionCompleted(*pageView_, true, {}, true);
    EXPECT_EQ(slides_->pageControl->currentPage(), 1);
    // The swipe ended at 4, so the next step is due at 7. The old rhythm would have stepped at 6,
    // and this wait until 6.9 shows that it did not.
    settle(2.9);
    EXPECT_EQ(shownIndex(*slides_), 1);
    settle(0.1);
    EXPECT_EQ(shownIndex(*slides_), 2);
}

TEST_F(ZMCarousselPageViewControllerTest, NoPagesIgnoresTouchesAndKeepsWhatIsShown) {
    slides_ = make(2);
    const auto shown = pageView_->viewControllers();
    slides_->pages.clear();
    slides_->refreshData();
    EXPECT_FALSE(slides_->view()->isUserInteractionEnabled());
    EXPECT_EQ(slides_->pageControl->numberOfPages(), 0);
    EXPECT_EQ(pageView_->viewControllers(), shown);
    // A step with no pages left: the page shown stays, nothing breaks.
    slides_->animateSlider(0, 3);
    // Lets a repeated step run too, after the one made at once by the delay of 0.
    settle(3);
    EXPECT_EQ(pageView_->viewControllers(), shown);
}

}  // namespace
