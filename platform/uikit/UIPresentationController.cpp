/*
 * Computes where a presented view lies and runs the life of a popover's outside-tap view. The base
 * class sizes sheets and full-screen styles; the popover subclass places its frame against an
 * anchor and falls back to the base when adapted to another style. The transition hooks add and
 * remove the dimming view, whose tap leads to dismissFromTapOutside(). Controllers and the
 * container are held weakly, so methods lock them and cope with null.
 */
#include "platform/uikit/UIPresentationController.h"

#include <algorithm>

#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIPopoverDimmingView.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIPopoverPresentationControllerDelegate.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

namespace platform {

UIPresentationController::UIPresentationController(const std::shared_ptr<UIViewController>& presented,
                                                   const std::shared_ptr<UIViewController>& presenting)
    : presented_(presented), presenting_(presenting) {}

std::shared_ptr<UIView> UIPresentationController::presentedView() const {
    auto presented = presentedViewController();
    return presented ? presented->view() : nullptr;
}

CGRect UIPresentationController::frameOfPresentedViewInContainerView() {
    auto container = containerView();
    if (!container) return CGRectZero;
    const CGRect b = container->bounds();
    switch (style_) {
        case UIModalPresentationStyle::FormSheet: {
            // A sheet shrinks to a smaller container. In 1024 x 768 it is 540 x 620 at (242, 74).
            const double w = std::min(540.0, b.size.width), h = std::min(620.0, b.size.height);
            return {{(b.size.width - w) / 2, (b.size.height - h) / 2}, {w, h}};
        }
        case UIModalPresentationStyle::PageSheet: {
            // Full height, centred across: 1024 wide gives 768 at x = 128.
            const double w = std::min(768.0, b.size.width);
            return {{(b.size.width - w) / 2, 0}, {w, b.size.height}};
        }
        default:
            return b;
    }
}

CGRect UIPopoverPresentationController::frameOfPresentedViewInContainerView() {
    // Adapted to another style (a phone without the delegate keeping the
    // popover), the screen takes that style's frame.
    if (presentationStyle() != UIModalPresentationStyle::Popover)
        return UIPresentationController::frameOfPresentedViewInContainerView();
    auto container = containerView();
    if (!container) return CGRectZero;
    const CGRect b = container->bounds();
    CGSize size{320, 480};
    if (auto presented = presentedViewController()) {
        const CGSize preferred = presented->preferredContentSize();
        // Both sides must be positive; a preferred size with only one of them set is ignored in
        // favour of 320 x 480.
        if (preferred.width > 0 && preferred.height > 0) size = preferred;
    }
    // The inner max keeps the size from going negative when the margins exceed the container.
    size.width = std::min(size.width, std::max(0.0, b.size.width - margins_.left - margins_.right));
    size.height = std::min(size.height, std::max(0.0, b.size.height - margins_.top - margins_.bottom));
    // Without an anchor view the popover is placed as if anchored to the container's centre.
    CGRect anchor{{b.size.width / 2, b.size.height / 2}, {0, 0}};
    std::shared_ptr<UIView> anchorView = sourceView();
    // A bar button item wins over a source view, even when the item has no view; the anchor is
    // then the centre.
    if (auto item = barButtonItem()) anchorView = item->view();
    if (anchorView) {
        const CGRect local = barButtonItem() ? anchorView->bounds() : sourceRect_;
        // The clamping below works in container coordinates, so the anchor must be converted out
        // of its own view first.
        anchor = anchorView->convertRectToView(local, container.get());
    }
    // Below the anchor and centred on it, unless the arrows allow only a side
    // or the bottom: then beside the anchor (the arrow points at it from the
    // popover's edge), centred on its middle, or above it. Always inside the container.
    const UIPopoverArrowDirection arrows = arrows_;
    double x = CGRectGetMidX(anchor) - size.width / 2;
    double y = CGRectGetMaxY(anchor);
    if (!(arrows & UIPopoverArrowDirectionUp) && (arrows & (UIPopoverArrowDirectionLeft | UIPopoverArrowDirectionRight))) {
        // The arrow direction is opposite to the side taken: a right arrow puts the popover left
        // of the anchor. With both sides allowed, left needs room: for an anchor from x = 300 to
        // 340 and a width of 320, 300 is too little, so x becomes 340.
        const bool roomOnLeft = CGRectGetMinX(anchor) >= size.width;
        const bool leftOfAnchor = (arrows & UIPopoverArrowDirectionRight) &&
                                  (roomOnLeft || !(arrows & UIPopoverArrowDirectionLeft));
        x = leftOfAnchor ? CGRectGetMinX(anchor) - size.width : CGRectGetMaxX(anchor);
        y = CGRectGetMidY(anchor) - size.height / 2;
    } else if (!(arrows & UIPopoverArrowDirectionUp) && (arrows & UIPopoverArrowDirectionDown)) {
        y = CGRectGetMinY(anchor) - size.height;
    }
    const UIEdgeInsets m = margins_;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. When space is short, the left and top margins win.
    x = std::clamp(x, m.left, std::max(m.left, b.size.width - m.right - size.width));
    y = std::clamp(y, m.top, std::max(m.top, b.size.height - m.bottom - size.height));
    return {{x, y}, size};
}

void UIPopoverPresentationController::presentationTransitionWillBegin() {
    auto container = containerView();
    if (presentationStyle() != UIModalPresentationStyle::Popover || !container) return;
    auto dimming = std::make_shared<UIPopoverDimmingView>(container->bounds());
    dimming->setBackgroundColor(UIColor::clearColor());
    // This controller owns the dimming view, which owns the closure; a strong capture would form a
    // cycle and keep both alive.
    std::weak_ptr<UIPresentationController> weak = shared_from_this();
    dimming->onTapOutside = [weak] {
        if (auto self = std::static_pointer_cast<UIPopoverPresentationController>(weak.lock())) {
            self->dismissFromTapOutside();
        }
    };
    container->addSubview(dimming);
    dimmingView_ = dimming;
}

void UIPopoverPresentationController::presentationTransitionDidEnd(bool completed) {
    // A presentation that did not complete leaves no view behind to swallow touches.
    if (!completed) removeDimmingView();
}

void UIPopoverPresentationController::dismissalTransitionDidEnd(bool completed) {
    // A cancelled dismissal leaves the popover up, so the view must go on catching taps.
    if (completed) removeDimmingView();
}

void UIPopoverPresentationController::removeDimmingView() {
    if (dimmingView_) dimmingView_->removeFromSuperview();
    dimmingView_.reset();
}

void UIPopoverPresentationController::dismissFromTapOutside() {
    auto presented = presentedViewController();
    // Taps during either transition are ignored, so a second tap cannot start another dismissal.
    if (!presented || presented->isBeingDismissed() || presented->isBeingPresented()) return;
    auto d = delegate();
    if (d && !d->popoverPresentationControllerShouldDismissPopover(*this)) return;
    // An action sheet closed from outside answers as its cancel button would.
    if (auto sheet = std::dynamic_pointer_cast<UIAlertController>(presented)) {
        // The first cancel action takes over the whole dismissal, and the report below is not sent
        // from here. A sheet without one is dismissed like any other popover.
        for (const auto& action : sheet->actions()) {
            if (action->style() == UIAlertActionStyle::Cancel) {
                sheet->actionTapped(action);
                return;
            }
        }
    }
    // The presentation controller goes when the dismissal ends: keep it for the report.
    auto self = std::static_pointer_cast<UIPopoverPresentationController>(shared_from_this());
    presented->dismissViewControllerAnimated(true, [self] {
        if (auto reported = self->delegate()) reported->popoverPresentationControllerDidDismissPopover(*self);
    });
}

}  // namespace platform
