/*
 * Counts completed taps until the required number is reached, and fails on movement, a wrong
 * number of fingers or a late next tap. A touch sequence updates maxTouches_, its end turns that
 * into one more in taps_, and a delayed block guards the pause between taps. generation_ ties that
 * block to the pause it was started for.
 */
#include "platform/uikit/UITapGestureRecognizer.h"

#include <cmath>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UITouch.h"

namespace platform {

void UITapGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    UIGestureRecognizer::touchesBegan(touches, event);
    setWaiting(false);
    // Makes a timeout still pending from the previous tap stale, so it cannot fail the gesture
    // while this tap is under way.
    ++generation_;
    // Recorded for the first tap only, so later taps of a multi-tap are measured against the same
    // point.
    if (numberOfTouches() == static_cast<long>(touches.size()) && taps_ == 0) start_ = locationInView(nullptr);
    maxTouches_ = std::max(maxTouches_, numberOfTouches());
    if (maxTouches_ > touchesRequired_) setState(UIGestureRecognizerState::Failed);
    // A single tap on a control inside the recognizer's view belongs to the control.
    for (const auto& t : touches) {
        auto touched = t->view();
        if (touched && touched != view() && dynamic_cast<UIControl*>(touched.get()) && tapsRequired_ == 1) {
            setState(UIGestureRecognizerState::Failed);
        }
    }
}

void UITapGestureRecognizer::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
    UIGestureRecognizer::touchesMoved(touches, event);
    const CGPoint p = locationInView(nullptr);
    if (std::hypot(p.x - start_.x, p.y - start_.y) > kAllowableMovement) setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    UIGestureRecognizer::touchesEnded(touches, event);
    if (state() != UIGestureRecognizerState::Possible || numberOfTouches() > 0) return;
    // Too many fingers failed at touch down; this catches too few, such as one finger where two
    // are required.
    if (maxTouches_ != touchesRequired_) {
        setState(UIGestureRecognizerState::Failed);
        return;
    }
    // The next tap must count its fingers afresh.
    maxTouches_ = 0;
    ++taps_;
    if (taps_ >= tapsRequired_) {
        setState(UIGestureRecognizerState::Recognized);
        return;
    }
    // Wait for the next tap; without one in time the gesture fails.
    setWaiting(true);
    // With two taps required, the first end might store 5 here; the next touch makes generation_ 6
    // and the block then returns without effect.
    const long generation = ++generation_;
    // A weak reference, so the pending block does not keep the recognizer alive.
    std::weak_ptr<UIGestureRecognizer> weak = shared_from_this();
    DispatchQueue::main()->after(kMaximumTapInterval, [weak, generation] {
        auto self = std::static_pointer_cast<UITapGestureRecognizer>(weak.lock());
        if (!self || self->generation_ != generation || self->state() != UIGestureRecognizerState::Possible) return;
        self->setState(UIGestureRecognizerState::Failed);
        self->resetIfFinished();
    });
}

void UITapGestureRecognizer::reset() {
    taps_ = 0;
    maxTouches_ = 0;
    ++generation_;
}

}  // namespace platform
