/*
 * Draws one round marker that is either filled or just a white ring. The fill colour is kept apart
 * from the background, so emptying the marker does not lose it; setIsFull is where the flag and
 * the background change together, and the animated form ends there too.
 */
#include "ui/auth/tripin/TripinDigitCircleView.h"

#include "platform/uikit/CALayer.h"

namespace kestrin {

TripinDigitCircleView::TripinDigitCircleView(const platform::CGRect& frame) : platform::UIView(frame) { awakeFromNib(); }

void TripinDigitCircleView::awakeFromNib() {
    platform::UIView::awakeFromNib();
    // Set before setIsFull below, which reads this colour whenever the marker is filled.
    layerBackgroundColor_ = platform::UIColor::whiteColor();
    setBorderColor(platform::UIColor::whiteColor());
    setBorderWidth(2.5);
    setCornerRadius(frame().size.width / 2);
    setIsFull(false);
}

void TripinDigitCircleView::setIsFull(bool full) {
    isFull_ = full;
    setBackgroundColor(full ? layerBackgroundColor_ : platform::UIColor::clearColor());
}

void TripinDigitCircleView::setIsFullAnimated(bool full, bool animated) {
    if (!animated) return setIsFull(full);
    // The weak pointer keeps the animation block from holding the view alive; if the view is gone,
    // the block does nothing.
    std::weak_ptr<platform::UIView> weak = sharedAs<platform::UIView>();
    platform::UIView::animateWithDuration(
        0.4, 0, platform::UIViewAnimationOptionCurveLinear | platform::UIViewAnimationOptionAllowUserInteraction,
        [weak, full] {
            if (auto self = std::static_pointer_cast<TripinDigitCircleView>(weak.lock())) self->setIsFull(full);
        });
}

void TripinDigitCircleView::setLayerBackgroundColor(const platform::UIColor& color) {
    layerBackgroundColor_ = color;
    // An empty marker stays clear and shows the new colour at its next filling.
    if (isFull_) setBackgroundColor(color);
}

void TripinDigitCircleView::setBorderColor(const platform::UIColor& color) { layer()->borderColor = color; }
void TripinDigitCircleView::setBorderWidth(double width) { layer()->borderWidth = width; }
void TripinDigitCircleView::setCornerRadius(double radius) { layer()->cornerRadius = radius; }

}  // namespace kestrin
