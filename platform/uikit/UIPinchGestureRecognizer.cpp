/*
 * Turns the distance between the first two tracked touches into a scale and a speed. The second
 * finger fixes the base distance, moves divide the current distance by it, and lifting below two
 * fingers ends a claimed pinch. Each handler calls the base class before it counts touches or
 * changes the state.
 */
#include "platform/uikit/UIPinchGestureRecognizer.h"

#include <cmath>

#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UITouch.h"

namespace platform {

double UIPinchGestureRecognizer::distance() const {
    const auto& t = trackedTouches();
    if (t.size() < 2) return 0;
    const CGPoint a = t[0]->locationInWindow();
    const CGPoint b = t[1]->locationInWindow();
    return std::hypot(a.x - b.x, a.y - b.y);
}

void UIPinchGestureRecognizer::setScale(double scale) {
    // The next moves continue from this scale.
    const double d = distance();
    // Moves the base instead of the fingers: at 200 apart, setScale(1) makes the base 200, so 220
    // next reads as 1.1.
    if (d > 0 && scale > 0) initialDistance_ = d / scale;
    scale_ = scale;
}

void UIPinchGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    UIGestureRecognizer::touchesBegan(touches, event);
    if (numberOfTouches() == 2) initialDistance_ = distance();
    lastTime_ = event.timestamp();
    if (numberOfTouches() > 2) setState(UIGestureRecognizerState::Failed);
}

void UIPinchGestureRecognizer::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
    UIGestureRecognizer::touchesMoved(touches, event);
    // A zero base, from two touches at one point, would divide by zero.
    if (numberOfTouches() < 2 || initialDistance_ <= 0) return;
    const double newScale = distance() / initialDistance_;
    const double dt = event.timestamp() - lastTime_;
    // Two events with the same timestamp keep the previous velocity.
    if (dt > 0) velocity_ = (newScale - scale_) / dt;
    lastTime_ = event.timestamp();
    scale_ = newScale;
    if (state() == UIGestureRecognizerState::Possible) {
        // Jitter of up to one percent leaves the gesture undecided.
        if (std::fabs(scale_ - 1) > 0.01) setState(UIGestureRecognizerState::Began);
        return;
    }
    if (hasClaimedTouches()) setState(UIGestureRecognizerState::Changed);
}

void UIPinchGestureRecognizer::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    UIGestureRecognizer::touchesEnded(touches, event);
    if (numberOfTouches() >= 2) return;
    if (hasClaimedTouches()) {
        setState(UIGestureRecognizerState::Ended);
    } else if (state() == UIGestureRecognizerState::Possible && numberOfTouches() == 0) {
        setState(UIGestureRecognizerState::Failed);
    }
}

void UIPinchGestureRecognizer::reset() {
    // lastTime_ can stay, since the next touchesBegan sets it.
    initialDistance_ = 0;
    scale_ = 1;
    velocity_ = 0;
}

}  // namespace platform
