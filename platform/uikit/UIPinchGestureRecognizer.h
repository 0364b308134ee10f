#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

namespace platform {

// Follows two fingers: the scale is their distance over the distance when the
// second finger came down.
class UIPinchGestureRecognizer : public UIGestureRecognizer {
public:
    double scale() const { return scale_; }
    void setScale(double scale);
    // Scale per second of the last move.
    double velocity() const { return velocity_; }

    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void reset() override;

private:
    double distance() const;

    double initialDistance_ = 0;
    double scale_ = 1;
    double velocity_ = 0;
    double lastTime_ = 0;
};

}  // namespace platform
