/*
 * Recognizes a long press by two routes that share one start time and position. Touch-down starts
 * a timer for a finger that stays still, while moves and lift-offs compare event timestamps, so a
 * press also counts when its events arrive before the timer has fired. Whichever route finds the
 * state still Possible sets Began.
 */
#include "platform/uikit/UILongPressGestureRecognizer.h"

#include <cmath>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/uikit/UIEvent.h"

namespace platform {

void UILongPressGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    UIGestureRecognizer::touchesBegan(touches, event);
    // Goes on only when the touches of this event are all those being tracked; a finger added
    // later does not restart the hold.
    if (numberOfTouches() != static_cast<long>(touches.size())) return;
    downTimestamp_ = event.timestamp();
    start_ = locationInView(nullptr);
    // Makes timers of earlier presses stale: one started under generation 1 does nothing once a
    // second press has made it 2. reset() raises the number for the same reason.
    const long generation = ++generation_;
    std::weak_ptr<UIGestureRecognizer> weak = shared_from_this();
    DispatchQueue::main()->after(minimumPressDuration_, [weak, generation] {
        auto self = std::static_pointer_cast<UILongPressGestureRecognizer>(weak.lock());
        if (!self || self->generation_ != generation || self->numberOfTouches() == 0) return;
        if (self->state() == UIGestureRecognizerState::Possible) self->setState(UIGestureRecognizerState::Began);
    });
}

bool UILongPressGestureRecognizer::heldLongEnough(const UIEvent& event) const {
    return event.timestamp() - downTimestamp_ >= minimumPressDuration_ - 1e-9;
}

void UILongPressGestureRecognizer::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
    UIGestureRecognizer::touchesMoved(touches, event);
    if (state() == UIGestureRecognizerState::Possible) {
        const CGPoint p = locationInView(nullptr);
        // A move of (6, 8) is exactly 10 points and still within the default allowance.
        if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement_) {
            setState(UIGestureRecognizerState::Failed);
            return;
        }
        if (heldLongEnough(event)) setState(UIGestureRecognizerState::Began);
        return;
    }
    if (hasClaimedTouches()) setState(UIGestureRecognizerState::Changed);
}

void UILongPressGestureRecognizer::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    UIGestureRecognizer::touchesEnded(touches, event);
    if (numberOfTouches() > 0) return;
    if (state() == UIGestureRecognizerState::Possible && heldLongEnough(event)) {
        // Began comes first, so that a press recognized only at lift-off still passes through it
        // before Ended.
        setState(UIGestureRecognizerState::Began);
    }
    if (hasClaimedTouches()) {
        setState(UIGestureRecognizerState::Ended);
    } else if (state() == UIGestureRecognizerState::Possible) {
        setState(UIGestureRecognizerState::Failed);
    }
}

void UILongPressGestureRecognizer::reset() { ++generation_; }

}  // namespace platform
