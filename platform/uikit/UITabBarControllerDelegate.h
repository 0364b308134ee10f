#pragma once

#include <memory>

namespace platform {

class UITabBarController;
class UIViewController;

// What a tab bar controller asks and tells its delegate when the user picks a tab.
class UITabBarControllerDelegate {
public:
    virtual ~UITabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(UITabBarController&,
                                                            const std::shared_ptr<UIViewController>&) {
        return true;
    }
    virtual void tabBarControllerDidSelectViewController(UITabBarController&,
                                                         const std::shared_ptr<UIViewController>&) {}
};

}  // namespace platform
