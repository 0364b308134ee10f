/*
 * Measures how far one finger moves around the wheel's centre and turns that into whole clicks, a
 * number and a sound. Movement gathers in angleForClick_ until it passes one click; then the
 * number is told to the delegate, and the state change sends the action that makes the wheel turn
 * by rotation_. A finished turn reports its last number for entry.
 */
#include "ui/auth/legacy/CDCircleGestureRecognizer.h"

#include <cmath>

#include "platform/uikit/UITouch.h"
#include "ui/auth/legacy/CDCircle.h"
#include "ui/auth/legacy/CDCircleClickSound.h"

namespace kestrin {

namespace {

using State = platform::UIGestureRecognizerState;

// The angle of a point around the wheel's centre, in single precision as the
// wheel has always measured it. Points are taken in the wheel's superview,
// which does not turn with the wheel.
float angleAround(const CDCircle& circle, platform::CGPoint point) {
    const platform::CGPoint c = circle.center();
    // With y growing downwards the angle grows clockwise, so a clockwise move has a positive
    // delta.
    return std::atan2(static_cast<float>(point.y - c.y), static_cast<float>(point.x - c.x));
}

}  // namespace

void CDCircleGestureRecognizer::touchesBegan(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    platform::UIGestureRecognizer::touchesBegan(touches, event);
    if (!touches.empty() && touch_.expired()) touch_ = touches.front();
    if (numberOfTouches() >= 3) {
        setState(State::Failed);
        return;
    }
    angleForClick_ = 0;
}

void CDCircleGestureRecognizer::touchesMoved(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    platform::UIGestureRecognizer::touchesMoved(touches, event);
    auto circle = circle_.lock();
    auto touch = touch_.lock();
    if (!circle || !touch || state() == State::Failed) return;
    const auto container = circle->superview();
    const float now = angleAround(*circle, touch->locationInView(container.get()));
    const float before = angleAround(*circle, touch->previousLocationInView(container.get()));
    const double delta = static_cast<double>(now - before);
    angleForClick_ += std::fabs(delta);
    if (angleForClick_ > kClickAngle) {
        displayCurrentThumbTag(delta);
        CDCircleClickSound::play();
        // The sum ignores direction, so the last move's sign decides it. A sum of 0.15 gives
        // floor(2.39) = 2 clicks and a rotation_ of about 0.126; the rest is dropped.
        const double clicks = std::floor(angleForClick_ / kClickAngle);
        rotation_ = (delta > 0 ? clicks : -clicks) * kClickAngle;
        angleForClick_ = 0;
    } else {
        rotation_ = 0;
    }
    // The state change sends the action, which turns the wheel by `rotation`.
    setState(state() == State::Possible ? State::Began : State::Changed);
}

void CDCircleGestureRecognizer::touchesEnded(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    platform::UIGestureRecognizer::touchesEnded(touches, event);
    if (state() != State::Changed) {
        if (state() == State::Possible || state() == State::Began) setState(State::Failed);
        return;
    }
    angleForClick_ = 0;
    // Cleared before the state becomes Ended, since a state change sends the action and the wheel
    // would otherwise repeat its last step.
    rotation_ = 0;
    if (auto circle = circle_.lock()) {
        if (auto delegate = circle->delegate()) {
            delegate->setCurrentWheelDetail(lastKnownIndex_);
            delegate->setPasswordFieldForWheel(lastKnownIndex_);
        }
    }
    setState(State::Ended);
}

void CDCircleGestureRecognizer::touchesCancelled(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    // Untracks the touches; a cancelled turn fails rather than ends.
    platform::UIGestureRecognizer::touchesEnded(touches, event);
    rotation_ = 0;
    setState(State::Failed);
}

// lastKnownIndex_ is kept, since the wheel keeps its angle between turns.
void CDCircleGestureRecognizer::reset() {
    platform::UIGestureRecognizer::reset();
    touch_.reset();
    angleForClick_ = 0;
    rotation_ = 0;
}

// Works from the wheel's angle before this step, so the number is one beside the tag found there:
// tag 5 gives 4 clockwise and 6 the other way. At the ends it wraps, with 100 segments from 0 to
// 99 clockwise. With no tag under the marker the last number stays.
void CDCircleGestureRecognizer::displayCurrentThumbTag(double delta) {
    auto circle = circle_.lock();
    if (!circle) return;
    const int64_t last = static_cast<int64_t>(circle->numberOfSegments()) - 1;
    const int64_t d = delta > 0 ? -1 : 1;
    for (const int64_t tag : circle->tagsUnderMarker()) {
        int64_t value;
        if (delta > 0 && lastKnownIndex_ == 0) value = last;
        else if (delta < 0 && lastKnownIndex_ == last) value = 0;
        else value = tag + d;
        if (auto delegate = circle->delegate()) delegate->setCurrentWheelDetail(value);
        lastKnownIndex_ = value;
    }
}

}  // namespace kestrin
