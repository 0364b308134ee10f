#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UIViewController.h"

namespace platform {

class UITabBar;
class UITabBarControllerDelegate;

// Screens behind tabs: the selected one shows above the tab bar. A tap on a
// tab asks the delegate, selects the tab and tells the delegate; a tap on the
// selected tab of a navigation controller pops it to its root.
class UITabBarController : public UIViewController {
public:
    UITabBarController();

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return tabs_; }
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated = false);
    long selectedIndex() const { return selected_; }
    void setSelectedIndex(long index);
    std::shared_ptr<UIViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<UIViewController>& controller);
    std::shared_ptr<UITabBar> tabBar();
    std::shared_ptr<UITabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITabBarControllerDelegate>& d) { delegate_ = d; }

    void loadView() override;
    void viewWillLayoutSubviews() override;

private:
    void userSelected(const std::shared_ptr<UITabBarItem>& item);
    void layoutChildren();

    std::vector<std::shared_ptr<UIViewController>> tabs_;
    long selected_ = -1;
    std::shared_ptr<UITabBar> tabBar_;
    std::weak_ptr<UITabBarControllerDelegate> delegate_;
};

}  // namespace platform
