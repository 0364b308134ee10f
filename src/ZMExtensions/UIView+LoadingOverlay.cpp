/*
 * Adds a loading overlay to a view and takes it away again, with the overlay's tag in the view
 * tree as the one link between the two calls, so no state is kept here.
 */
#include "ZMExtensions/UIView+LoadingOverlay.h"

#include "ZMExtensions/LoadingView.h"
#include "ZMExtensions/UIView+Extensions.h"
#include "platform/dispatch/MainQueueCheck.h"

namespace zm {

using platform::UIView;

std::shared_ptr<UIView> showLoading(const std::shared_ptr<UIView>& view) {
    platform::assertMainQueue();
    if (auto existing = view->viewWithTag(kLoadingViewTag)) return existing;
    auto overlay = LoadingView::loadingView();
    overlay->setFrame(view->bounds());
    overlay->setTag(kLoadingViewTag);
    view->addSubview(overlay);
    // Transparent before the animation block runs, so the spring has 0 to start from.
    overlay->setAlpha(0);
    UIView::animateWithDurationUsingSpring(0.7, 0, 0.7, 0.7, 0, [overlay] { overlay->setAlpha(1); });
    return overlay;
}

void hideLoading(const std::shared_ptr<UIView>& view) {
    platform::assertMainQueue();
    auto overlay = view->viewWithTag(kLoadingViewTag);
    if (!overlay) return;
    // The tag no longer finds an overlay on its way out, so a new one can come at once.
    overlay->setTag(0);
    overlay->setAlpha(1);
    if (auto superview = overlay->superview()) superview->bringSubviewToFront(overlay);
    // The closures hold the overlay by shared pointer, so it is still there for the removal when
    // the animation ends.
    UIView::animateWithDurationUsingSpring(
        0.7, 0, 0.7, 0.7, 0,
        [overlay] {
            overlay->setAlpha(0);
            overlay->setTransform(platform::CGAffineTransformMakeScale(3, 3));
        },
        [overlay](bool) { overlay->removeFromSuperview(); });
}

}  // namespace zm
