#pragma once

#include "platform/uikit/UIModalPresentationStyle.h"
#include "platform/uikit/UITraitCollection.h"

namespace platform {

class UIPresentationController;
class UIPopoverPresentationController;

// Questions and reports of a popover presentation.
class UIPopoverPresentationControllerDelegate {
public:
    virtual ~UIPopoverPresentationControllerDelegate() = default;
    // The style a popover takes on a compact (phone) screen; None keeps the popover.
    virtual UIModalPresentationStyle adaptivePresentationStyleForPresentationController(UIPresentationController&,
                                                                                        const UITraitCollection&) {
        return UIModalPresentationStyle::FullScreen;
    }
    virtual bool popoverPresentationControllerShouldDismissPopover(UIPopoverPresentationController&) { return true; }
    virtual void popoverPresentationControllerDidDismissPopover(UIPopoverPresentationController&) {}
};

}  // namespace platform
