/*
 * Picks a modal presentation or a popover by the device idiom, then looks for the popover's anchor
 * in the sender: first a bar button item, then a view, and last the presenter's own view. Each
 * path that makes a popover returns it, so the caller can hold it.
 */
#include "ui/common/iPhoneIpadPresentation.h"

#include "platform/log/DDLog.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIPopoverController.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIView.h"

std::shared_ptr<platform::UIPopoverController> iPhoneIpadPresentation::present(
    platform::UIViewController& presenter, const std::shared_ptr<platform::UIViewController>& controller,
    const platform::UISender& sender, const std::shared_ptr<platform::UIPopoverControllerDelegate>& delegate) {
    // The result is the same null as after a modal presentation, so it does not tell the caller
    // whether anything was shown.
    if (!controller) return nullptr;
    const auto idiom = platform::UI_USER_INTERFACE_IDIOM();
    if (idiom == platform::UIUserInterfaceIdiom::Phone || idiom == platform::UIUserInterfaceIdiom::Unspecified) {
        presenter.presentViewController(controller, true);
        return nullptr;
    }
    auto popover = std::make_shared<platform::UIPopoverController>(controller);
    popover->setDelegate(delegate);
    // The pointer form of any_cast gives null instead of throwing on another type. It matches the
    // exact type held, so a sender must be stored as a shared_ptr to UIBarButtonItem or UIView
    // itself, not to a subclass.
    if (const auto* item = std::any_cast<std::shared_ptr<platform::UIBarButtonItem>>(&sender); item && *item) {
        popover->presentPopoverFromBarButtonItem(*item, platform::UIPopoverArrowDirectionAny, true);
        return popover;
    }
    std::shared_ptr<platform::UIView> view;
    if (const auto* anchor = std::any_cast<std::shared_ptr<platform::UIView>>(&sender)) view = *anchor;
    // A frame is expressed in the superview's coordinates, so the two must be passed together; a
    // view without a superview cannot be an anchor.
    auto superview = view ? view->superview() : nullptr;
    if (!superview) {
        // Nothing to anchor the popover on: present it from the presenter's view.
        DDLogWarn("A popover was asked for without an anchor on screen; it is shown from the screen's view");
        auto own = presenter.view();
        popover->presentPopoverFromRect(own->bounds(), own, platform::UIPopoverArrowDirectionAny, true);
        return popover;
    }
    popover->presentPopoverFromRect(view->frame(), superview, platform::UIPopoverArrowDirectionAny, true);
    return popover;
}
