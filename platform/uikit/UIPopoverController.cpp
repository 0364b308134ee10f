/*
 * Presents a content controller as a popover through the ordinary modal presentation. Both public
 * present methods configure the content's popover presentation controller with an anchor and
 * arrows, then share present(), which finds the presenter. Visibility is read from the content
 * itself, and the delegate is involved only when the user taps outside.
 */
#include "platform/uikit/UIPopoverController.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace platform {

namespace {

// Follows the chain of presented controllers from the key window's root to its end. Null without a
// key window or a root controller.
std::shared_ptr<UIViewController> topController() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto top = window ? window->rootViewController() : nullptr;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

}  // namespace

// Derived from the content's presenter, so no flag can go stale when the content is dismissed by
// another route.
bool UIPopoverController::isPopoverVisible() const { return content_ && content_->presentingViewController() != nullptr; }

void UIPopoverController::present(bool animated) {
    auto top = topController();
    if (!top || !content_ || isPopoverVisible()) return;
    top->presentViewController(content_, animated);
}

void UIPopoverController::presentPopoverFromBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item,
                                                          UIPopoverArrowDirection arrows, bool animated) {
    if (!content_) return;
    content_->setModalPresentationStyle(UIModalPresentationStyle::Popover);
    // Only the width is tested; at zero the content keeps its own preferred size.
    if (popoverContentSize.width > 0) content_->setPreferredContentSize(popoverContentSize);
    auto popover = content_->popoverPresentationController();
    popover->setBarButtonItem(item);
    popover->setPermittedArrowDirections(arrows);
    present(animated);
}

void UIPopoverController::presentPopoverFromRect(const CGRect& rect, const std::shared_ptr<UIView>& view,
                                                 UIPopoverArrowDirection arrows, bool animated) {
    if (!content_) return;
    content_->setModalPresentationStyle(UIModalPresentationStyle::Popover);
    if (popoverContentSize.width > 0) content_->setPreferredContentSize(popoverContentSize);
    auto popover = content_->popoverPresentationController();
    popover->setSourceView(view);
    popover->setSourceRect(rect);
    popover->setPermittedArrowDirections(arrows);
    present(animated);
}

void UIPopoverController::dismissPopoverAnimated(bool animated) {
    // Dismissal by code consults no delegate.
    if (!isPopoverVisible()) return;
    content_->dismissViewControllerAnimated(animated);
}

void UIPopoverController::simulateUserTapOutside() {
    if (!isPopoverVisible()) return;
    // The delegate may drop its last reference to this object while answering, so it is kept alive
    // until the completion has run.
    auto keep = shared_from_this();
    if (auto d = delegate(); d && !d->popoverControllerShouldDismissPopover(*this)) return;
    content_->dismissViewControllerAnimated(true, [keep] {
        if (auto d = keep->delegate()) d->popoverControllerDidDismissPopover(*keep);
    });
}

}  // namespace platform
