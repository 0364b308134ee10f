#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UIPageViewControllerDelegate.h"

namespace platform {

class UIPageViewController;
class UIViewController;

// The pages around a page, for the user's swipes; null where there is none.
class UIPageViewControllerDataSource {
public:
    virtual ~UIPageViewControllerDataSource() = default;
    virtual std::shared_ptr<UIViewController> pageViewControllerViewControllerBeforeViewController(
        UIPageViewController&, const std::shared_ptr<UIViewController>&) = 0;
    virtual std::shared_ptr<UIViewController> pageViewControllerViewControllerAfterViewController(
        UIPageViewController&, const std::shared_ptr<UIViewController>&) = 0;
    // Page dots: the count (-1 for none) and the current index.
    virtual long presentationCountForPageViewController(UIPageViewController&) { return -1; }
    virtual long presentationIndexForPageViewController(UIPageViewController&) { return 0; }
};

}  // namespace platform
