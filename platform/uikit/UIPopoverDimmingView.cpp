#include "platform/uikit/UIPopoverDimmingView.h"

namespace platform {

void UIPopoverDimmingView::touchesEnded(const UITouchSet&, const UIEvent&) {
    // Copied first: the call may dismiss the popover and release this view.
    auto tap = onTapOutside;
    if (tap) tap();
}

}  // namespace platform
