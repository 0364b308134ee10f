#pragma once

#include <memory>

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationControllerDelegate.h"

namespace zm {

// A navigation controller whose back buttons show only the arrow: every screen
// about to be shown gets a back item titled with one space, which the screen
// pushed on top of it then shows. It is its own delegate from the moment its
// view loads; another delegate set later stops the blank titles.
class ZMNoBackButtonTitleNavigationController : public platform::UINavigationController,
                                                public platform::UINavigationControllerDelegate {
public:
    ZMNoBackButtonTitleNavigationController() = default;
    explicit ZMNoBackButtonTitleNavigationController(std::shared_ptr<platform::UIViewController> rootViewController)
        : UINavigationController(std::move(rootViewController)) {}

    // The title of every back item it hands out.
    static constexpr const char* kBlankBackTitle = " ";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Gives `viewController` a new plain back item titled " " (no target, no
    // action), replacing any it had.
    void navigationControllerWillShowViewControllerAnimated(
        platform::UINavigationController& navigationController,
        const std::shared_ptr<platform::UIViewController>& viewController, bool animated) override;
};

}  // namespace zm
