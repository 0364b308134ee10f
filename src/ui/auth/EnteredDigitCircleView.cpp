/*
 * Paints a small circle whose background fades between clear and one stored fill colour, recording
 * the state at once while the colour follows by animation.
 */
#include "ui/auth/EnteredDigitCircleView.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/CALayer.h"

namespace kestrin {

EnteredDigitCircleView::EnteredDigitCircleView(const platform::CGRect& frame) : platform::UIView(frame) {
    initCellDefaultParameters();
}

void EnteredDigitCircleView::initCellDefaultParameters() {
    platform::assertMainQueue();
    layerBackgroundColor_ = platform::UIColor::whiteColor();
    setBorderColor(platform::UIColor::whiteColor());
    setBorderWidth(1.0);
    setCornerRadius(frame().size.width / 2);
    // Set directly and not through setIsFull(), which would animate the first appearance.
    isFull_ = false;
    setBackgroundColor(platform::UIColor::clearColor());
}

void EnteredDigitCircleView::setIsFull(bool full) {
    platform::assertMainQueue();
    isFull_ = full;
    // Chosen before the animation starts, so the block holds its own copy of the colour.
    const auto fill = full ? layerBackgroundColor_ : platform::UIColor::clearColor();
    platform::UIView::animateWithDuration(kFillDuration, [this, fill] { setBackgroundColor(fill); });
}

void EnteredDigitCircleView::setLayerBackgroundColor(const platform::UIColor& color) {
    // Does not repaint: a circle already full keeps its old colour until the next setIsFull(true).
    layerBackgroundColor_ = color;
}

void EnteredDigitCircleView::setBorderColor(const platform::UIColor& color) { layer()->borderColor = color; }
void EnteredDigitCircleView::setBorderWidth(double width) { layer()->borderWidth = width; }
void EnteredDigitCircleView::setCornerRadius(double radius) { layer()->cornerRadius = radius; }

}  // namespace kestrin
