/*
 * Judges a stroke once, when the last finger lifts, from the start point, the end point, the
 * elapsed time and the most fingers seen.
 */
#include "platform/uikit/UISwipeGestureRecognizer.h"

#include <cmath>

#include "platform/uikit/UIEvent.h"

namespace platform {

void UISwipeGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    UIGestureRecognizer::touchesBegan(touches, event);
    // Equal counts mean no finger was down before this event; later fingers raise the maximum but
    // do not move the start.
    if (numberOfTouches() == static_cast<long>(touches.size())) {
        start_ = locationInView(nullptr);
        startTime_ = event.timestamp();
    }
    maxTouches_ = std::max(maxTouches_, numberOfTouches());
}

void UISwipeGestureRecognizer::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    // Read before the base class handles the lifted touches.
    const CGPoint end = locationInView(nullptr);
    UIGestureRecognizer::touchesEnded(touches, event);
    if (numberOfTouches() > 0 || state() != UIGestureRecognizerState::Possible) return;
    const double dx = end.x - start_.x;
    const double dy = end.y - start_.y;
    UISwipeGestureRecognizerDirection stroke = 0;
    // A move of (60, 20) is Right; (-30, 40) is vertical but under 50, so it fails. Ties count as
    // horizontal.
    if (std::fabs(dx) >= std::fabs(dy)) {
        if (std::fabs(dx) >= kMinimumDistance)
            stroke = dx > 0 ? UISwipeGestureRecognizerDirectionRight : UISwipeGestureRecognizerDirectionLeft;
    } else if (std::fabs(dy) >= kMinimumDistance) {
        stroke = dy > 0 ? UISwipeGestureRecognizerDirectionDown : UISwipeGestureRecognizerDirectionUp;
    }
    // The small margin absorbs rounding at exactly 0.5 s.
    const bool quick = event.timestamp() - startTime_ <= kMaximumDuration + 1e-9;
    if (stroke && (stroke & direction_) && quick && maxTouches_ == touchesRequired_) {
        setState(UIGestureRecognizerState::Recognized);
    } else {
        setState(UIGestureRecognizerState::Failed);
    }
}

}  // namespace platform
