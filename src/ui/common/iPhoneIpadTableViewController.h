#pragma once

#include <memory>

#include "platform/uikit/UIPopoverControllerDelegate.h"
#include "platform/uikit/UITableViewController.h"

namespace platform {
class UIPopoverController;
}

// A table screen that presents others as a popover on a tablet and modally
// on a phone. Main thread only.
class iPhoneIpadTableViewController : public platform::UITableViewController,
                                      public platform::UIPopoverControllerDelegate {
public:
    using platform::UITableViewController::UITableViewController;

    // The controller in a popover anchored on the sender (tablet) or presented
    // modally (phone); animated.
    void presentiPhoneIpadVC(const std::shared_ptr<platform::UIViewController>& controller,
                             const platform::UISender& sender);
    // The same with the controller inside a new navigation controller.
    void presentiPhoneIpadVCinNav(const std::shared_ptr<platform::UIViewController>& controller,
                                  const platform::UISender& sender);

    // The popover of the last tablet presentation, held until the next one.
    const std::shared_ptr<platform::UIPopoverController>& ipadPopover() const { return ipadPopover_; }

private:
    std::shared_ptr<platform::UIPopoverController> ipadPopover_;
};
