/*
 * Lays a dimming view and then the presented view into the container, and fades the dimming view
 * in and out. The view is kept in dimmingView_ from the first presentation on, and all four
 * transition methods work on it. The methods that begin a transition start a fade, and those that
 * end one remove the view where the outcome calls for it.
 */
#include "ui/common/CustomPresentationController.h"

#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewControllerTransitionCoordinator.h"
#include "ui/common/UIImage+HUDImageEffects.h"

namespace kestrin {

using platform::UIView;

namespace {

constexpr platform::UIViewAutoresizing kAllMargins =
    platform::UIViewAutoresizingFlexibleLeftMargin | platform::UIViewAutoresizingFlexibleRightMargin |
    platform::UIViewAutoresizingFlexibleTopMargin | platform::UIViewAutoresizingFlexibleBottomMargin;

// Runs the change alongside the presenting controller's transition.
void alongsideTransition(const std::function<void()>& change) {
    platform::UIViewControllerTransitionCoordinator coordinator;
    coordinator.animateAlongsideTransition(change, {});
}

}  // namespace

std::shared_ptr<UIView> CustomPresentationController::makeDimmingView(const platform::CGRect& bounds) {
    auto view = std::make_shared<platform::UIImageView>(bounds);
    if (auto container = containerView()) {
        // The context is opaque and at the screen's scale, so 600 points at scale 2 become 1200
        // pixels. The picture must be taken before the context is ended.
        platform::UIGraphicsBeginImageContextWithOptions(bounds.size, true, platform::UIScreen::mainScreen()->scale());
        container->drawViewHierarchyInRect(bounds, false);
        auto snapshot = platform::UIGraphicsGetImageFromCurrentImageContext();
        platform::UIGraphicsEndImageContext();
        // The screen behind, blurred in the dark style.
        auto blurred = HUDImageEffects::applyBlurStyle(snapshot, HUDImageEffects::BlurStyle::Dark);
        // When the blur gives nothing, the plain picture is used and the code goes on to add the
        // veil. A blurred picture is returned without one.
        view->setImage(blurred ? blurred : snapshot);
        if (blurred) return view;
    }
    // Without a blurred picture, the picture under a dark veil.
    auto shade = std::make_shared<UIView>(platform::CGRect{{0, 0}, bounds.size});
    shade->setBackgroundColor(platform::UIColor{0, 0, 0, 0.6});
    shade->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    view->addSubview(shade);
    return view;
}

// Half of the space left over goes to each side: in a 1024 x 768 container the origin is ((1024 -
// 600) / 2, (768 - 700) / 2) = (212, 34). A container smaller than the fixed size gives a negative
// offset, so the view overhangs both edges equally.
platform::CGRect CustomPresentationController::frameOfPresentedViewInContainerView() {
    auto container = containerView();
    if (!container) return {{0, 0}, kPresentedSize};
    const auto bounds = container->bounds();
    return {{bounds.origin.x + (bounds.size.width - kPresentedSize.width) / 2,
             bounds.origin.y + (bounds.size.height - kPresentedSize.height) / 2},
            kPresentedSize};
}

void CustomPresentationController::presentationTransitionWillBegin() {
    auto container = containerView();
    if (!container) return;
    if (!dimmingView_) {
        // Made before this method adds its views, so the snapshot does not contain them.
        dimmingView_ = makeDimmingView(container->bounds());
        dimmingView_->setFrame(container->bounds());
        dimmingView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                          platform::UIViewAutoresizingFlexibleHeight);
    }
    // Added first, so that the presented view lies above it.
    container->addSubview(dimmingView_);
    if (auto presented = presentedView()) {
        container->addSubview(presented);
        // The size comes first and the centre then places it, which gives the same place as
        // frameOfPresentedViewInContainerView(). The flexible margins keep it centred when the
        // container changes size.
        presented->setFrame({{0, 0}, kPresentedSize});
        presented->setClipsToBounds(false);
        const auto bounds = container->bounds();
        presented->setCenter({bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2});
        presented->setAutoresizingMask(kAllMargins);
    }
    // Set outside the animated change, so the fade has a clear view to start from. The change
    // holds its own pointer to the view, apart from the member.
    dimmingView_->setAlpha(0);
    alongsideTransition([dimming = dimmingView_] { dimming->setAlpha(1); });
}

void CustomPresentationController::presentationTransitionDidEnd(bool completed) {
    if (completed || !dimmingView_) return;
    dimmingView_->removeFromSuperview();
    dimmingView_.reset();
}

void CustomPresentationController::dismissalTransitionWillBegin() {
    if (!dimmingView_) return;
    alongsideTransition([dimming = dimmingView_] { dimming->setAlpha(0); });
}

void CustomPresentationController::dismissalTransitionDidEnd(bool completed) {
    if (completed && dimmingView_) dimmingView_->removeFromSuperview();
}

}  // namespace kestrin
