#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

namespace platform {

// Recognizes a number of taps with a number of fingers. Taps of a multi-tap
// gesture must follow each other within 0.35 s (on platform::Clock); a finger
// that moves more than 10 points is no tap.
class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    long numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(long n) { tapsRequired_ = n < 1 ? 1 : n; }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long n) { touchesRequired_ = n < 1 ? 1 : n; }

    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void reset() override;

    static constexpr double kMaximumTapInterval = 0.35;
    static constexpr double kAllowableMovement = 10;

private:
    long tapsRequired_ = 1;
    long touchesRequired_ = 1;
    long taps_ = 0;
    long maxTouches_ = 0;
    CGPoint start_;
    long generation_ = 0;
};

}  // namespace platform
