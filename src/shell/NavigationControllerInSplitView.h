#pragma once

#include "platform/uikit/UINavigationController.h"

namespace kestrin {

// The navigation controller of the split view's columns: a pushed screen
// extends its layout under opaque bars, at the bottom edge only.
class NavigationControllerInSplitView : public platform::UINavigationController {
public:
    using platform::UINavigationController::UINavigationController;
    void pushViewController(const std::shared_ptr<platform::UIViewController>& controller, bool animated) override;
};

}  // namespace kestrin
