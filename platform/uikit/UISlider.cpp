/*
 * Maps a tap or a tracked drag along the control's width to a value, and sends ValueChanged just
 * when the value really changes.
 */
#include "platform/uikit/UISlider.h"

#include <algorithm>

#include "platform/uikit/UITouch.h"

namespace platform {

// The inner max keeps the upper bound from falling below the lower one, which std::clamp requires;
// with minimum 5 and maximum 2 the value becomes 5.
void UISlider::setValue(float value, bool) { value_ = std::clamp(value, minimumValue, std::max(minimumValue, maximumValue)); }

void UISlider::moveTo(CGPoint point) {
    const double width = bounds().size.width;
    if (width <= 0) return;
    const float fraction = static_cast<float>(std::clamp(point.x / width, 0.0, 1.0));
    const float before = value_;
    setValue(minimumValue + fraction * (maximumValue - minimumValue));
    if (value_ != before) sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISlider::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
    UIControl::touchesMoved(touches, event);
    if (continuous && !touches.empty() && isTracking()) moveTo(touches.front()->locationInView(this));
}

void UISlider::didTapInside(CGPoint point) { moveTo(point); }

}  // namespace platform
