#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

namespace platform {

// Follows a finger that moved more than 10 points: Began, Changed on each
// move, Ended when it lifts. The translation counts from the touch-down point.
class UIPanGestureRecognizer : public UIGestureRecognizer {
public:
    CGPoint translationInView(const UIView* view) const;
    void setTranslation(CGPoint translation, const UIView* view);
    // Points per second of the last move.
    CGPoint velocityInView(const UIView* view) const;
    long minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(long n) { minimumTouches_ = n; }
    long maximumNumberOfTouches() const { return maximumTouches_; }
    void setMaximumNumberOfTouches(long n) { maximumTouches_ = n; }

    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void reset() override;

    static constexpr double kHysteresis = 10;

private:
    long minimumTouches_ = 1;
    long maximumTouches_ = 1000;
    CGPoint origin_;
    CGPoint last_;
    double lastTime_ = 0;
    CGPoint velocity_;
};

}  // namespace platform
