#pragma once

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIView.h"

namespace kestrin {

// The round background of a keypad key: filled while the key is pressed.
// Defaults: white fill when full, clear when empty, white border of 1.5
// points, corner radius half the width. Main thread.
class DigitCircleView : public platform::UIView {
public:
    explicit DigitCircleView(const platform::CGRect& frame);

    void initCellDefaultParameters();
    bool isFull() const { return isFull_; }
    void setIsFull(bool full);
    // The same inside a linear animation of 0.4 s.
    void setIsFullAnimated(bool full, bool animated);
    void setFullColor(const platform::UIColor& color);
    void setEmptyColor(const platform::UIColor& color);
    void setBorderColor(const platform::UIColor& color);
    void setBorderWidth(double width);
    void setCornerRadius(double radius);

private:
    bool isFull_ = false;
    platform::UIColor fullColor_ = platform::UIColor::whiteColor();
    platform::UIColor emptyColor_ = platform::UIColor::clearColor();
};

}  // namespace kestrin
