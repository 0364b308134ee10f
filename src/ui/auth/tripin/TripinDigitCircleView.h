#pragma once

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIView.h"

namespace kestrin {

// The ring of a TriPin key and of the part views of the set-up overlay. It
// starts as a white ring 2.5 points wide with a clear inside and a corner
// radius of half its width; when full, the inside shows the fill colour.
// Border colour, width and radius live on the layer. Main thread.
class TripinDigitCircleView : public platform::UIView {
public:
    explicit TripinDigitCircleView(const platform::CGRect& frame);

    void awakeFromNib() override;
    bool isFull() const { return isFull_; }
    void setIsFull(bool full);
    // With animation the change runs in a linear 0.4 s animation that lets touches through.
    void setIsFullAnimated(bool full, bool animated);
    const platform::UIColor& layerBackgroundColor() const { return layerBackgroundColor_; }
    // Shown at once while full; kept for later otherwise.
    void setLayerBackgroundColor(const platform::UIColor& color);
    void setBorderColor(const platform::UIColor& color);
    void setBorderWidth(double width);
    void setCornerRadius(double radius);

private:
    bool isFull_ = false;
    platform::UIColor layerBackgroundColor_ = platform::UIColor::whiteColor();
};

}  // namespace kestrin
