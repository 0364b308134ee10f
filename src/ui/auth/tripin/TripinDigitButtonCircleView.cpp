/*
 * Keeps a button round and tints it while it is touched; the tint follows the highlighted state
 * that UIKit sets during a touch.
 */
#include "ui/auth/tripin/TripinDigitButtonCircleView.h"

#include "platform/uikit/CALayer.h"

namespace kestrin {

TripinDigitButtonCircleView::TripinDigitButtonCircleView(const platform::CGRect& frame)
    : platform::UIButton(platform::UIButtonType::Custom) {
    setFrame(frame);
    // Called by hand because a button built in code is not loaded from a nib; the frame must
    // already be set, since the radius comes from its width.
    awakeFromNib();
}

void TripinDigitButtonCircleView::awakeFromNib() {
    platform::UIButton::awakeFromNib();
    setCornerRadius(frame().size.width / 2);
}

void TripinDigitButtonCircleView::setCornerRadius(double radius) { layer()->cornerRadius = radius; }

void TripinDigitButtonCircleView::setHighlighted(bool highlighted) {
    platform::UIButton::setHighlighted(highlighted);
    setBackgroundColor(highlighted ? platform::UIColor::colorWithWhite(0, 0.3) : platform::UIColor::clearColor());
}

}  // namespace kestrin
