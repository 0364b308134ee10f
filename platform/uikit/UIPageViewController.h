#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/UIViewController.h"

namespace platform {

class UIPageViewControllerDataSource;
class UIPageViewControllerDelegate;

enum class UIPageViewControllerTransitionStyle { PageCurl = 0, Scroll };
enum class UIPageViewControllerNavigationOrientation { Horizontal = 0, Vertical };
enum class UIPageViewControllerNavigationDirection { Forward = 0, Reverse };

// Pages shown one at a time. Code sets the page (no delegate calls); the
// user's swipe (left for the next page on a horizontal one) asks the data
// source for the neighbour and tells the delegate before and after.
class UIPageViewController : public UIViewController {
public:
    explicit UIPageViewController(
        UIPageViewControllerTransitionStyle style = UIPageViewControllerTransitionStyle::PageCurl,
        UIPageViewControllerNavigationOrientation orientation = UIPageViewControllerNavigationOrientation::Horizontal)
        : style_(style), orientation_(orientation) {}

    UIPageViewControllerTransitionStyle transitionStyle() const { return style_; }
    UIPageViewControllerNavigationOrientation navigationOrientation() const { return orientation_; }
    std::shared_ptr<UIPageViewControllerDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UIPageViewControllerDataSource>& d) { dataSource_ = d; }
    std::shared_ptr<UIPageViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIPageViewControllerDelegate>& d) { delegate_ = d; }

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return pages_; }
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers,
                            UIPageViewControllerNavigationDirection direction, bool animated,
                            std::function<void(bool)> completion = {});

    // A user's swipe to the next (forward) or previous page; false when there is none.
    bool simulateUserSwipe(UIPageViewControllerNavigationDirection direction);

    void loadView() override;
    void viewWillLayoutSubviews() override;

private:
    void show(const std::vector<std::shared_ptr<UIViewController>>& controllers);

    UIPageViewControllerTransitionStyle style_;
    UIPageViewControllerNavigationOrientation orientation_;
    std::weak_ptr<UIPageViewControllerDataSource> dataSource_;
    std::weak_ptr<UIPageViewControllerDelegate> delegate_;
    std::vector<std::shared_ptr<UIViewController>> pages_;
};

}  // namespace platform
