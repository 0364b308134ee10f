/*
 * Turns a drag released at -60 or further up into a ValueChanged.
 */
#include "platform/uikit/UIRefreshControl.h"

namespace platform {

UIRefreshControl::UIRefreshControl() : UIControl(CGRect{{0, -kPullDistance}, {320, kPullDistance}}) {}

void UIRefreshControl::scrollViewReleasedAtOffset(double offsetY) {
    if (refreshing_ || !isEnabled() || offsetY > -kPullDistance) return;
    // Set before the actions go out, so a handler that calls endRefreshing at once is not
    // overruled.
    refreshing_ = true;
    sendActionsForControlEvents(UIControlEventValueChanged);
}

}  // namespace platform
