#pragma once

#include <memory>
#include <vector>

namespace platform {

class UIPageViewController;
class UIViewController;

// What a page view controller tells its delegate around a user's swipe.
class UIPageViewControllerDelegate {
public:
    virtual ~UIPageViewControllerDelegate() = default;
    virtual void pageViewControllerWillTransitionToViewControllers(
        UIPageViewController&, const std::vector<std::shared_ptr<UIViewController>>&) {}
    virtual void pageViewControllerDidFinishAnimatingPreviousViewControllersTransitionCompleted(
        UIPageViewController&, bool, const std::vector<std::shared_ptr<UIViewController>>&, bool) {}
};

}  // namespace platform
