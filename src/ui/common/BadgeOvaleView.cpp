/*
 * Each setter keeps its value in a field for the getter and passes it on to the view's layer,
 * which does the drawing.
 */
#include "ui/common/BadgeOvaleView.h"

#include "platform/uikit/CALayer.h"

namespace kestrin {

void BadgeOvaleView::setLayerBackgroundColor(const platform::UIColor& color) {
    layerBackgroundColor_ = color;
    layer()->backgroundColor = color;
    // Each setting lays one more rounded fill over the bounds.
    auto fill = std::make_shared<platform::CALayer>();
    // The fill copies the bounds and corner radius of this moment, so both must be set before the
    // colour: later changes do not reach a fill already laid.
    fill->frame = bounds();
    fill->backgroundColor = color;
    fill->cornerRadius = layer()->cornerRadius;
    layer()->addSublayer(fill);
}

void BadgeOvaleView::setBorderColor(const platform::UIColor& color) {
    borderColor_ = color;
    layer()->borderColor = color;
}

void BadgeOvaleView::setBorderWidth(double width) {
    borderWidth_ = width;
    layer()->borderWidth = width;
}

void BadgeOvaleView::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    layer()->cornerRadius = radius;
}

}  // namespace kestrin
