#pragma once

#include "platform/uikit/UIView.h"

namespace kestrin {

// A round indicator of one entered digit: filled white once the digit is
// typed, clear before. Defaults: white border of 1 point, corner radius half
// the width, empty. Main thread.
class EnteredDigitCircleView : public platform::UIView {
public:
    static constexpr double kFillDuration = 0.1;

    explicit EnteredDigitCircleView(const platform::CGRect& frame);

    void initCellDefaultParameters();
    bool isFull() const { return isFull_; }
    // Animates for kFillDuration to the full fill or to clear.
    void setIsFull(bool full);
    const platform::UIColor& layerBackgroundColor() const { return layerBackgroundColor_; }
    void setLayerBackgroundColor(const platform::UIColor& color);
    void setBorderColor(const platform::UIColor& color);
    void setBorderWidth(double width);
    void setCornerRadius(double radius);

private:
    bool isFull_ = false;
    platform::UIColor layerBackgroundColor_ = platform::UIColor::whiteColor();
};

}  // namespace kestrin
