#pragma once

#include <optional>

#include "platform/uikit/UIView.h"

namespace kestrin {

// A badge whose look is set through its layer: a background colour (each
// setting also lays one more rounded sublayer over the view's bounds), a
// border and a corner radius. Main thread.
class BadgeOvaleView : public platform::UIView {
public:
    using platform::UIView::UIView;

    const std::optional<platform::UIColor>& layerBackgroundColor() const { return layerBackgroundColor_; }
    void setLayerBackgroundColor(const platform::UIColor& color);
    const std::optional<platform::UIColor>& borderColor() const { return borderColor_; }
    void setBorderColor(const platform::UIColor& color);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);

private:
    std::optional<platform::UIColor> layerBackgroundColor_;
    std::optional<platform::UIColor> borderColor_;
    double borderWidth_ = 0;
    double cornerRadius_ = 0;
};

}  // namespace kestrin
