#pragma once

namespace platform {

class UIPopoverController;

// Told when the user dismissed the popover by tapping outside it.
class UIPopoverControllerDelegate {
public:
    virtual ~UIPopoverControllerDelegate() = default;
    virtual bool popoverControllerShouldDismissPopover(UIPopoverController&) { return true; }
    virtual void popoverControllerDidDismissPopover(UIPopoverController&) {}
};

}  // namespace platform
