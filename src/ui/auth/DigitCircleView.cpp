/*
 * Paints a circle by giving a view's layer a corner radius and a border and switching its
 * background between two stored colours. setIsFull() is the one place that picks the colour; the
 * animated form and both colour setters go through it.
 */
#include "ui/auth/DigitCircleView.h"

#include "platform/uikit/CALayer.h"

namespace kestrin {

DigitCircleView::DigitCircleView(const platform::CGRect& frame) : platform::UIView(frame) { initCellDefaultParameters(); }

void DigitCircleView::initCellDefaultParameters() {
    fullColor_ = platform::UIColor::whiteColor();
    emptyColor_ = platform::UIColor::clearColor();
    setBorderColor(platform::UIColor::whiteColor());
    setBorderWidth(1.5);
    // Taken from the width at this moment: 60 gives 30. A later change of frame needs
    // setCornerRadius() again to stay round.
    setCornerRadius(frame().size.width / 2);
    setIsFull(false);
}

void DigitCircleView::setIsFull(bool full) {
    isFull_ = full;
    setBackgroundColor(full ? fullColor_ : emptyColor_);
}

void DigitCircleView::setIsFullAnimated(bool full, bool animated) {
    if (!animated) return setIsFull(full);
    platform::UIView::animateWithDuration(0.4, 0, platform::UIViewAnimationOptionAllowUserInteraction,
                                          [this, full] { setIsFull(full); });
}

void DigitCircleView::setFullColor(const platform::UIColor& color) {
    fullColor_ = color;
    // Repaints at once only if this colour is the one showing.
    if (isFull_) setIsFull(true);
}

void DigitCircleView::setEmptyColor(const platform::UIColor& color) {
    emptyColor_ = color;
    if (!isFull_) setIsFull(false);
}

void DigitCircleView::setBorderColor(const platform::UIColor& color) { layer()->borderColor = color; }
void DigitCircleView::setBorderWidth(double width) { layer()->borderWidth = width; }
void DigitCircleView::setCornerRadius(double radius) { layer()->cornerRadius = radius; }

}  // namespace kestrin
