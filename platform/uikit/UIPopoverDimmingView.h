#pragma once

#include <functional>

#include "platform/uikit/UIView.h"

namespace platform {

// The clear view a popover lays over the rest of its window: a touch that
// ends on it (anywhere outside the popover) goes no further and calls
// `onTapOutside` once per touch. Main thread.
class UIPopoverDimmingView : public UIView {
public:
    using UIView::UIView;

    std::function<void()> onTapOutside;

    void touchesBegan(const UITouchSet&, const UIEvent&) override {}
    void touchesMoved(const UITouchSet&, const UIEvent&) override {}
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet&, const UIEvent&) override {}
};

}  // namespace platform
