/*
 * Adjusts a screen's layout settings just before the base class pushes it, so they are in place
 * when the push begins.
 */
#include "shell/NavigationControllerInSplitView.h"

namespace kestrin {

void NavigationControllerInSplitView::pushViewController(const std::shared_ptr<platform::UIViewController>& controller,
                                                         bool animated) {
    // A null controller skips the settings and is passed on for the base class to deal with.
    if (controller) {
        controller->setExtendedLayoutIncludesOpaqueBars(true);
        controller->setEdgesForExtendedLayout(platform::UIRectEdgeBottom);
    }
    platform::UINavigationController::pushViewController(controller, animated);
}

}  // namespace kestrin
