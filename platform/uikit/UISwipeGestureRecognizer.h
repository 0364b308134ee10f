/*
 * Declares the swipe recognizer, whose settings are compared with the finished stroke and whose
 * tracking fields last for one gesture.
 */
#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

namespace platform {

using UISwipeGestureRecognizerDirection = unsigned;
// Each direction is one bit, so several can be accepted together: Right | Left is 3, and a stroke
// matches when its bit is in the mask.
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionRight = 1 << 0;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionLeft = 1 << 1;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionUp = 1 << 2;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionDown = 1 << 3;

// Recognizes a quick stroke of at least 50 points in one of its directions
// (the dominant axis of the stroke decides), within 0.5 s.
class UISwipeGestureRecognizer : public UIGestureRecognizer {
public:
    UISwipeGestureRecognizerDirection direction() const { return direction_; }
    void setDirection(UISwipeGestureRecognizerDirection direction) { direction_ = direction; }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long n) { touchesRequired_ = n; }

    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    // The maximum only grows during a gesture, so it must return to 0 before the next; the start
    // values are overwritten at the next first touch.
    void reset() override { maxTouches_ = 0; }

    static constexpr double kMinimumDistance = 50;
    static constexpr double kMaximumDuration = 0.5;

private:
    UISwipeGestureRecognizerDirection direction_ = UISwipeGestureRecognizerDirectionRight;
    long touchesRequired_ = 1;
    // Most fingers down at once; it must equal touchesRequired_ exactly.
    long maxTouches_ = 0;
    CGPoint start_;
    double startTime_ = 0;
};

}  // namespace platform
