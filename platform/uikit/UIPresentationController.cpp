#include "platform/uikit/UIPresentationController.h"

#include <algorithm>

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIPopoverPresentationController.h"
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
            const double w = std::min(540.0, b.size.width), h = std::min(620.0, b.size.height);
            return {{(b.size.width - w) / 2, (b.size.height - h) / 2}, {w, h}};
        }
        case UIModalPresentationStyle::PageSheet: {
            const double w = std::min(768.0, b.size.width);
            return {{(b.size.width - w) / 2, 0}, {w, b.size.height}};
        }
        default:
            return b;
    }
}

CGRect UIPopoverPresentationController::frameOfPresentedViewInContainerView() {
    auto container = containerView();
    if (!container) return CGRectZero;
    const CGRect b = container->bounds();
    CGSize size{320, 480};
    if (auto presented = presentedViewController()) {
        const CGSize preferred = presented->preferredContentSize();
        if (preferred.width > 0 && preferred.height > 0) size = preferred;
    }
    size.width = std::min(size.width, b.size.width);
    size.height = std::min(size.height, b.size.height);
    CGRect anchor{{b.size.width / 2, b.size.height / 2}, {0, 0}};
    std::shared_ptr<UIView> anchorView = sourceView();
    if (auto item = barButtonItem()) anchorView = item->view();
    if (anchorView) {
        const CGRect local = barButtonItem() ? anchorView->bounds() : sourceRect_;
        anchor = anchorView->convertRectToView(local, container.get());
    }
    // Below the anchor, centred on it, kept inside the container.
    double x = CGRectGetMidX(anchor) - size.width / 2;
    double y = CGRectGetMaxY(anchor);
    x = std::clamp(x, 0.0, std::max(0.0, b.size.width - size.width));
    y = std::clamp(y, 0.0, std::max(0.0, b.size.height - size.height));
    return {{x, y}, size};
}

}  // namespace platform
