#pragma once

#include <vector>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIView.h"

namespace kestrin {

// One segment of the rotary wheel's ring, also the shape of its marker: the
// band between an inner radius and an outer radius over 360 / n degrees,
// centred on straight up. It takes no touches, so every touch reaches the wheel.
class CDCircleThumb : public platform::UIView {
public:
    CDCircleThumb(double shortRadius, double longRadius, double numberOfSegments);

    double sRadius() const { return sRadius_; }
    double lRadius() const { return lRadius_; }
    double numberOfSegments() const { return numberOfSegments_; }
    // The middle of the ring band, in the segment's own coordinates.
    platform::CGPoint centerPoint() const { return centerPoint_; }
    // The anchor point of the segment's layer (unit coordinates).
    platform::CGPoint anchorPoint() const { return anchorPoint_; }
    const platform::UIColor& arcColor() const { return arcColor_; }
    void setArcColor(const platform::UIColor& color) { arcColor_ = color; }
    bool gradientFill() const { return gradientFill_; }
    void setGradientFill(bool on) { gradientFill_ = on; }

    void drawRect(const platform::CGRect& rect) override;
    bool pointInside(platform::CGPoint point, const platform::UIEvent* event) const override;

private:
    double sRadius_;
    double lRadius_;
    double numberOfSegments_;
    platform::CGPoint centerPoint_;
    platform::CGPoint anchorPoint_;
    platform::UIColor arcColor_ = platform::UIColor::clearColor();
    bool gradientFill_ = false;
};

}  // namespace kestrin
