#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UIPageViewController.h"
#include "platform/uikit/UIPageViewControllerDataSource.h"
#include "platform/uikit/UIPageViewControllerDelegate.h"
#include "platform/uikit/UIViewController.h"

namespace platform {
class NSTimer;
}

namespace zm {

// A slider of whole screens: embeds a page view controller (arriving by an
// embed segue), feeds it the pages of getViewControllers(), keeps the page
// control in step, and can run a slideshow that moves forward on a timer,
// from the last page back to the first. The user's swipes do not wrap and
// hold the slideshow back until the page has settled. Main thread only.
class ZMCarousselPageViewController : public platform::UIViewController,
                                      public platform::UIPageViewControllerDataSource,
                                      public platform::UIPageViewControllerDelegate {
public:
    // The index of a controller that is not a page.
    static constexpr long NSNotFound = std::numeric_limits<long>::max();

    ZMCarousselPageViewController() = default;
    ~ZMCarousselPageViewController() override;

    // Connected before the view loads (an outlet).
    std::shared_ptr<platform::UIPageControl> pageControl;
    // The pages, in order.
    std::vector<std::shared_ptr<platform::UIViewController>> viewControllers;
    // The embedded page view controller, set by prepareForSegue.
    std::shared_ptr<platform::UIPageViewController> pageController;

    // Hook for subclasses, run just before the pages are loaded; does nothing.
    virtual void initData() {}
    // The pages; none here, subclasses give them.
    virtual std::vector<std::shared_ptr<platform::UIViewController>> getViewControllers() { return {}; }

    // Hides the page control for a single page; white dots, the others at alpha 0.3.
    void viewDidLoad() override;
    // Takes a page view controller destination as its own (delegate and data
    // source), then initData() and loadData(). Other destinations: nothing.
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;

    // Installs the pages: the first shown (forward, not animated) with the page
    // control at 0; the view takes touches only when there are pages.
    virtual void loadData();
    virtual void refreshData() { loadData(); }
    // The position of the first equal page, or NSNotFound.
    virtual long indexOfViewController(const std::shared_ptr<platform::UIViewController>& controller);
    virtual void pageControllerMoveToindex(long index);
    // Shows the controller, animated, moving forward; the page control follows
    // once the transition has finished.
    virtual void moveToNextController(const std::shared_ptr<platform::UIViewController>& controller);
    // Starts the slideshow: first step after `delay` (at once for 0 or less),
    // then every `duration` seconds.
    virtual void animateSlider(double delay, double duration);
    // One slideshow step; it schedules the next one first.
    virtual void moveToNextSlide();
    virtual void stopSliderAnimation();

    std::shared_ptr<platform::UIViewController> pageViewControllerViewControllerBeforeViewController(
        platform::UIPageViewController& pageViewController,
        const std::shared_ptr<platform::UIViewController>& viewController) override;
    std::shared_ptr<platform::UIViewController> pageViewControllerViewControllerAfterViewController(
        platform::UIPageViewController& pageViewController,
        const std::shared_ptr<platform::UIViewController>& viewController) override;
    void pageViewControllerWillTransitionToViewControllers(
        platform::UIPageViewController& pageViewController,
        const std::vector<std::shared_ptr<platform::UIViewController>>& pendingViewControllers) override;
    void pageViewControllerDidFinishAnimatingPreviousViewControllersTransitionCompleted(
        platform::UIPageViewController& pageViewController, bool finished,
        const std::vector<std::shared_ptr<platform::UIViewController>>& previousViewControllers,
        bool completed) override;

    // For owners and tests: the slideshow's state.
    bool isAnimationTurnOn() const { return isAnimationTurnOn_; }
    double animationDuration() const { return animationDuration_; }
    const std::shared_ptr<platform::NSTimer>& timer() const { return timer_; }

private:
    void scheduleStep(double interval);

    bool isTransitionning_ = false;
    std::shared_ptr<platform::NSTimer> timer_;
    double animationDuration_ = 3.0;
    bool isAnimationTurnOn_ = false;
};

}  // namespace zm
