/*
 * Turns touch positions into a drag: a touch-down fixes the origin, moves update the speed and the
 * state, and the last lift closes the gesture. Locations are taken with a null view, so
 * translation and velocity use one coordinate space whichever view the caller names. The base
 * class handles each event before the location and touch count are read.
 */
#include "platform/uikit/UIPanGestureRecognizer.h"

#include <cmath>

#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIView.h"

namespace platform {

CGPoint UIPanGestureRecognizer::translationInView(const UIView*) const {
    const CGPoint p = locationInView(nullptr);
    return {p.x - origin_.x, p.y - origin_.y};
}

void UIPanGestureRecognizer::setTranslation(CGPoint translation, const UIView*) {
    const CGPoint p = locationInView(nullptr);
    // Shifts the origin instead of storing an offset: at x 120, a translation of 0 puts it at 120,
    // and a move to 125 then reads 5.
    origin_ = {p.x - translation.x, p.y - translation.y};
}

CGPoint UIPanGestureRecognizer::velocityInView(const UIView*) const { return velocity_; }

void UIPanGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    UIGestureRecognizer::touchesBegan(touches, event);
    origin_ = last_ = locationInView(nullptr);
    lastTime_ = event.timestamp();
    if (numberOfTouches() > maximumTouches_) setState(UIGestureRecognizerState::Failed);
}

void UIPanGestureRecognizer::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
    UIGestureRecognizer::touchesMoved(touches, event);
    const CGPoint p = locationInView(nullptr);
    const double dt = event.timestamp() - lastTime_;
    // Events with equal timestamps keep the former velocity, which avoids a division by zero.
    // Moving 30 points in 0.1 seconds gives 300.
    if (dt > 0) velocity_ = {(p.x - last_.x) / dt, (p.y - last_.y) / dt};
    last_ = p;
    lastTime_ = event.timestamp();
    if (state() == UIGestureRecognizerState::Possible) {
        if (numberOfTouches() < minimumTouches_) return;
        // The distance must exceed the threshold: a move of (6, 8) is exactly 10 and stays
        // Possible.
        if (std::hypot(p.x - origin_.x, p.y - origin_.y) > kHysteresis) setState(UIGestureRecognizerState::Began);
        return;
    }
    if (hasClaimedTouches()) setState(UIGestureRecognizerState::Changed);
}

void UIPanGestureRecognizer::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    UIGestureRecognizer::touchesEnded(touches, event);
    // Lifting one of several fingers does not end the drag.
    if (numberOfTouches() > 0) return;
    if (hasClaimedTouches()) {
        setState(UIGestureRecognizerState::Ended);
    } else if (state() == UIGestureRecognizerState::Possible) {
        setState(UIGestureRecognizerState::Failed);
    }
}

void UIPanGestureRecognizer::reset() { velocity_ = {0, 0}; }

}  // namespace platform
