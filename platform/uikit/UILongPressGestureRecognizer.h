#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

namespace platform {

// Recognizes a finger held still for minimumPressDuration (0.5 s); it then
// follows the finger (Changed) until it lifts (Ended). The hold is measured by
// the touches' timestamps and by a timer on platform::Clock, so that both a
// held finger and a recorded sequence (touch-down, lift-off a second later) work.
class UILongPressGestureRecognizer : public UIGestureRecognizer {
public:
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }

    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void reset() override;

private:
    bool heldLongEnough(const UIEvent& event) const;

    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = 10;
    double downTimestamp_ = 0;
    CGPoint start_;
    long generation_ = 0;
};

}  // namespace platform
