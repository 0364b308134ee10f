/*
 * Feeds an embedded page view controller from a list of pages and moves it forward with one-shot
 * timers. The segue brings in the child and loads the pages; from then on the child asks for
 * neighbours through the data source methods and reports swipes through the delegate methods. Each
 * slideshow step cancels the pending timer, schedules the next one and then moves, so the chain
 * keeps itself going until stopSliderAnimation. isTransitionning_ links the two paths: while a
 * swipe is under way, a step moves nothing but still schedules its successor.
 */
#include "ZMExtensions/ZMCarousselPageViewController.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/uikit/UIStoryboardSegue.h"

namespace zm {

using platform::UIPageViewController;
using platform::UIPageViewControllerNavigationDirection;
using platform::UIViewController;

ZMCarousselPageViewController::~ZMCarousselPageViewController() {
    if (timer_) timer_->invalidate();
}

void ZMCarousselPageViewController::viewDidLoad() {
    platform::assertMainQueue();
    UIViewController::viewDidLoad();
    if (!pageControl) return;
    pageControl->hidesForSinglePage = true;
    pageControl->pageIndicatorTintColor = platform::UIColor::whiteColor().colorWithAlphaComponent(0.3);
    pageControl->currentPageIndicatorTintColor = platform::UIColor::whiteColor();
}

void ZMCarousselPageViewController::prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender&) {
    platform::assertMainQueue();
    auto destination = std::dynamic_pointer_cast<UIPageViewController>(segue.destinationViewController());
    // The cast gives null for a destination of another class, which leaves the current child and
    // pages untouched.
    if (!destination) return;
    pageController = destination;
    pageController->setDelegate(sharedAs<platform::UIPageViewControllerDelegate>());
    pageController->setDataSource(sharedAs<platform::UIPageViewControllerDataSource>());
    // Runs before loadData so that a subclass can prepare what its getViewControllers will return.
    initData();
    loadData();
}

void ZMCarousselPageViewController::loadData() {
    platform::assertMainQueue();
    // The list is fetched anew on each load, and a load that finds pages goes back to the first
    // one, whichever page was showing.
    viewControllers = getViewControllers();
    if (!viewControllers.empty() && pageController) {
        pageController->setViewControllers({viewControllers.front()}, UIPageViewControllerNavigationDirection::Forward,
                                           false);
        pageControllerMoveToindex(0);
    }
    view()->setUserInteractionEnabled(!viewControllers.empty());
    if (pageControl) pageControl->setNumberOfPages(static_cast<long>(viewControllers.size()));
}

long ZMCarousselPageViewController::indexOfViewController(const std::shared_ptr<UIViewController>& controller) {
    platform::assertMainQueue();
    for (size_t i = 0; i < viewControllers.size(); ++i) {
        // Pages are matched by pointer identity, so a different controller with the same content
        // does not count as a page.
        if (viewControllers[i] == controller) return static_cast<long>(i);
    }
    return NSNotFound;
}

void ZMCarousselPageViewController::pageControllerMoveToindex(long index) {
    platform::assertMainQueue();
    if (pageControl) pageControl->setCurrentPage(index);
}

std::shared_ptr<UIViewController> ZMCarousselPageViewController::pageViewControllerViewControllerBeforeViewController(
    UIPageViewController&, const std::shared_ptr<UIViewController>& viewController) {
    platform::assertMainQueue();
    const long index = indexOfViewController(viewController);
    // Both cases must leave before the subtraction: index 0 has no predecessor, and NSNotFound is
    // no position in the list.
    if (index == 0 || index == NSNotFound) return nullptr;
    return viewControllers[static_cast<size_t>(index - 1)];
}

std::shared_ptr<UIViewController> ZMCarousselPageViewController::pageViewControllerViewControllerAfterViewController(
    UIPageViewController&, const std::shared_ptr<UIViewController>& viewController) {
    platform::assertMainQueue();
    const long index = indexOfViewController(viewController);
    // NSNotFound is tested first because adding 1 to the largest long would overflow. With 3
    // pages, index 2 gives 3 >= 3 and so no successor.
    if (index == NSNotFound || index + 1 >= static_cast<long>(viewControllers.size())) return nullptr;
    return viewControllers[static_cast<size_t>(index + 1)];
}

void ZMCarousselPageViewController::pageViewControllerWillTransitionToViewControllers(
    UIPageViewController&, const std::vector<std::shared_ptr<UIViewController>>&) {
    platform::assertMainQueue();
    isTransitionning_ = true;
}

void ZMCarousselPageViewController::pageViewControllerDidFinishAnimatingPreviousViewControllersTransitionCompleted(
    UIPageViewController&, bool, const std::vector<std::shared_ptr<UIViewController>>&, bool) {
    platform::assertMainQueue();
    isTransitionning_ = false;
    // Restarts the countdown, so the page the user swiped to stays for a full interval. A
    // slideshow that was stopped in the meantime stays off.
    if (isAnimationTurnOn_) animateSlider(animationDuration_, animationDuration_);
    if (pageController && !pageController->viewControllers().empty()) {
        // Reads the page really showing, which also covers a swipe that was given up halfway.
        pageControllerMoveToindex(indexOfViewController(pageController->viewControllers().front()));
    }
}

void ZMCarousselPageViewController::moveToNextController(const std::shared_ptr<UIViewController>& controller) {
    platform::assertMainQueue();
    if (!pageController || !controller) return;
    auto self = std::static_pointer_cast<ZMCarousselPageViewController>(shared_from_this());
    // UIKit does not call the transition delegate methods for changes made in code, so the page
    // control is updated in the completion block. The index is looked up only then, against the
    // list as it stands at that time.
    pageController->setViewControllers({controller}, UIPageViewControllerNavigationDirection::Forward, true,
                                       [self, controller](bool) {
                                           self->pageControllerMoveToindex(self->indexOfViewController(controller));
                                       });
}

// Overwrites timer_ without invalidating the old one, so callers run stopSliderAnimation first.
// The timer fires once; repetition comes from moveToNextSlide scheduling again.
void ZMCarousselPageViewController::scheduleStep(double interval) {
    // The pending timer holds the carousel, as a scheduled timer holds its target.
    auto self = std::static_pointer_cast<ZMCarousselPageViewController>(shared_from_this());
    timer_ = platform::NSTimer::scheduledTimerWithTimeInterval(interval, false,
                                                               [self](platform::NSTimer&) { self->moveToNextSlide(); });
}

void ZMCarousselPageViewController::animateSlider(double delay, double duration) {
    platform::assertMainQueue();
    stopSliderAnimation();
    // Has to follow the stop above, which clears this flag.
    isAnimationTurnOn_ = true;
    // Stored before the first step, since moveToNextSlide uses it for the following timer. A delay
    // of 5 with a duration of 3 gives steps at about 5, 8 and 11 seconds.
    animationDuration_ = duration;
    if (delay > 0) {
        scheduleStep(delay);
    } else {
        moveToNextSlide();
    }
}

void ZMCarousselPageViewController::moveToNextSlide() {
    platform::assertMainQueue();
    stopSliderAnimation();
    // A direct call therefore also switches the slideshow on, even if animateSlider was not used.
    isAnimationTurnOn_ = true;
    // Scheduled ahead of the early returns below, so a skipped step does not end the slideshow.
    scheduleStep(animationDuration_);
    if (isTransitionning_ || !pageController || pageController->viewControllers().empty()) return;
    const auto current = pageController->viewControllers().front();
    auto next = pageViewControllerViewControllerAfterViewController(*pageController, current);
    if (!next) {
        // Back to the first page; with no pages left there is none to go to.
        if (viewControllers.empty()) return;
        next = viewControllers.front();
    }
    moveToNextController(next);
}

void ZMCarousselPageViewController::stopSliderAnimation() {
    platform::assertMainQueue();
    // Clearing the flag as well as the timer keeps the end of a running swipe from starting the
    // slideshow again.
    isAnimationTurnOn_ = false;
    if (timer_) timer_->invalidate();
    timer_.reset();
}

}  // namespace zm
