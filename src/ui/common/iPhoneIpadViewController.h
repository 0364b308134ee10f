#pragma once

#include <memory>

#include "platform/uikit/UIPopoverControllerDelegate.h"
#include "platform/uikit/UIViewController.h"

namespace platform {
class UIPopoverController;
class UIView;
}  // namespace platform

// A screen that presents others as a popover on a tablet and modally on a
// phone, and embeds child screens in place-holder views. Main thread only.
class iPhoneIpadViewController : public platform::UIViewController, public platform::UIPopoverControllerDelegate {
public:
    // The controller in a popover anchored on the sender (tablet) or presented
    // modally (phone); animated.
    void presentiPhoneIpadVC(const std::shared_ptr<platform::UIViewController>& controller,
                             const platform::UISender& sender);
    // The same with the controller inside a new navigation controller.
    void presentiPhoneIpadVCinNav(const std::shared_ptr<platform::UIViewController>& controller,
                                  const platform::UISender& sender);
    // Makes the controller a child whose view joins the place-holder (its
    // frame unchanged).
    void addControllerInPlaceHolder(const std::shared_ptr<platform::UIViewController>& controller,
                                    const std::shared_ptr<platform::UIView>& placeHolder);

    // The popover of the last tablet presentation, held until the next one.
    const std::shared_ptr<platform::UIPopoverController>& ipadPopover() const { return ipadPopover_; }

private:
    std::shared_ptr<platform::UIPopoverController> ipadPopover_;
};
