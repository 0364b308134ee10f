/*
 * Presents screens through the shared helper and keeps the popover it answers, and embeds child
 * screens by the UIKit containment steps, whose order matters.
 */
#include "ui/common/iPhoneIpadViewController.h"

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPopoverController.h"
#include "platform/uikit/UIView.h"
#include "ui/common/iPhoneIpadPresentation.h"

void iPhoneIpadViewController::presentiPhoneIpadVC(const std::shared_ptr<platform::UIViewController>& controller,
                                                   const platform::UISender& sender) {
    // shared_from_this needs a shared_ptr that already owns this screen, so presenting cannot be
    // done from a constructor.
    auto self = std::dynamic_pointer_cast<platform::UIPopoverControllerDelegate>(shared_from_this());
    if (auto popover = iPhoneIpadPresentation::present(*this, controller, sender, self)) ipadPopover_ = popover;
}

void iPhoneIpadViewController::presentiPhoneIpadVCinNav(
    const std::shared_ptr<platform::UIViewController>& controller, const platform::UISender& sender) {
    presentiPhoneIpadVC(std::make_shared<platform::UINavigationController>(controller), sender);
}

void iPhoneIpadViewController::addControllerInPlaceHolder(
    const std::shared_ptr<platform::UIViewController>& controller, const std::shared_ptr<platform::UIView>& placeHolder) {
    // Tested before any step, so a missing place-holder does not leave a child registered without
    // its view.
    if (!controller || !placeHolder) return;
    addChildViewController(controller);
    placeHolder->addSubview(controller->view());
    // In UIKit, adding a child announces the coming move by itself but leaves this closing call to
    // the container, once the view is in place.
    controller->didMoveToParentViewController(sharedAs<platform::UIViewController>());
}
