#pragma once

#include "platform/uikit/UIControl.h"

namespace platform {

// A value between a minimum and a maximum; a touch at a point of the track
// moves the value there and sends ValueChanged.
class UISlider : public UIControl {
public:
    using UIControl::UIControl;

    float value() const { return value_; }
    void setValue(float value, bool animated = false);
    float minimumValue = 0;
    float maximumValue = 1;
    bool continuous = true;

    CGSize intrinsicContentSize() const override { return {UIViewNoIntrinsicMetric, 31}; }
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;

protected:
    void didTapInside(CGPoint point) override;

private:
    void moveTo(CGPoint point);
    float value_ = 0;
};

}  // namespace platform
