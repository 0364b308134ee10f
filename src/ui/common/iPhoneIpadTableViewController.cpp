/*
 * Both entry points end in the shared presentation helper, with this screen as presenter and
 * popover delegate; the navigation variant only wraps the controller first.
 */
#include "ui/common/iPhoneIpadTableViewController.h"

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPopoverController.h"
#include "ui/common/iPhoneIpadPresentation.h"

void iPhoneIpadTableViewController::presentiPhoneIpadVC(const std::shared_ptr<platform::UIViewController>& controller,
                                                        const platform::UISender& sender) {
    auto self = std::dynamic_pointer_cast<platform::UIPopoverControllerDelegate>(shared_from_this());
    // A null result leaves the member alone, so after a modal presentation it may still hold an
    // earlier popover.
    if (auto popover = iPhoneIpadPresentation::present(*this, controller, sender, self)) ipadPopover_ = popover;
}

void iPhoneIpadTableViewController::presentiPhoneIpadVCinNav(
    const std::shared_ptr<platform::UIViewController>& controller, const platform::UISender& sender) {
    presentiPhoneIpadVC(std::make_shared<platform::UINavigationController>(controller), sender);
}
