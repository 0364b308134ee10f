/*
 * Builds the wheel's marker from one clear segment shape, places it at the top of the ring and
 * ties it to the wheel. The wheel needs its final frame by then, since its sizes are read once;
 * moving the marker by setCenter also recentres the wheel.
 */
#include "ui/auth/legacy/CDCircleOverlayView.h"

#include "ui/auth/legacy/CDCircle.h"
#include "ui/auth/legacy/CDCircleThumb.h"

namespace kestrin {

std::shared_ptr<CDCircleOverlayView> CDCircleOverlayView::make(const std::shared_ptr<CDCircle>& circle) {
    const platform::CGRect frame = circle->frame();
    auto overlay = std::make_shared<CDCircleOverlayView>(frame);
    overlay->setOpaque(false);
    overlay->circle_ = circle;
    circle->setOverlayView(overlay);
    const double w = frame.size.width, h = frame.size.height;
    overlay->overlayThumb_ = std::make_shared<CDCircleThumb>((w - 2 * circle->ringWidth()) / 2, h / 2,
                                                             circle->numberOfSegments());
    overlay->overlayThumb_->setGradientFill(false);
    overlay->overlayThumb_->setArcColor(platform::UIColor::clearColor());
    // The top of the ring: the thumb's anchor (its band's middle) at (w / 2, ring / 2).
    const auto thumbFrame = overlay->overlayThumb_->frame();
    const auto anchor = overlay->overlayThumb_->anchorPoint();
    // For a 300 by 300 wheel with a ring of 50 the radii are 100 and 150; the anchor lies 25 below
    // the shape's top, so the frame starts at y = 25 - 25 = 0.
    overlay->overlayThumb_->setFrame(platform::CGRectMake(w / 2 - thumbFrame.size.width * anchor.x,
                                                          circle->ringWidth() / 2 - thumbFrame.size.height * anchor.y,
                                                          thumbFrame.size.width, thumbFrame.size.height));
    overlay->addSubview(overlay->overlayThumb_);
    // In the coordinates of the wheel's superview, as centres are.
    overlay->buttonCenter_ = {frame.origin.x + w / 2, frame.origin.y + h / 2};
    return overlay;
}

void CDCircleOverlayView::setCenter(platform::CGPoint center) {
    platform::UIView::setCenter(center);
    if (auto wheel = circle_.lock()) wheel->setCenter(buttonCenter_);
}

bool CDCircleOverlayView::pointInside(platform::CGPoint, const platform::UIEvent*) const { return false; }

}  // namespace kestrin
