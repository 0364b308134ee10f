/*
 * Draws progress as a pie inside an outlined circle. The stored value is kept within 0 to 1, and
 * each drawing derives the whole shape from it and the current bounds.
 */
#include "platform/uikit/UIRoundProgressView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"

namespace platform {

UIRoundProgressView::UIRoundProgressView(const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
}

void UIRoundProgressView::setProgress(float progress) {
    // NaN is tested first because its comparisons are all false, so clamp would let it through.
    progress_ = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
}

void UIRoundProgressView::drawRect(const CGRect&) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect b = bounds();
    const double lineWidth = 2;
    // The inset keeps the stroke inside the bounds: a 37-point view gives 18.5 - 2 = 16.5.
    const double radius = std::max(0.0, std::min(b.size.width, b.size.height) / 2 - lineWidth);
    const double cx = b.origin.x + b.size.width / 2;
    const double cy = b.origin.y + b.size.height / 2;
    context->setFillColor(backgroundTintColor);
    context->setStrokeColor(progressTintColor);
    context->setLineWidth(lineWidth);
    context->beginPath();
    context->addEllipseInRect({{cx - radius, cy - radius}, {2 * radius, 2 * radius}});
    context->drawPath(CGPathDrawingMode::FillStroke);
    if (progress_ <= 0) return;
    const double start = -std::numbers::pi / 2;
    // Angles grow clockwise from three o'clock, so progress 0.25 runs from -pi/2 to 0, a quarter
    // pie.
    const double end = start + 2 * std::numbers::pi * progress_;
    context->setFillColor(progressTintColor);
    context->beginPath();
    context->moveToPoint(cx, cy);
    context->addArc(cx, cy, radius - lineWidth, start, end, false);
    context->closePath();
    context->fillPath();
}

}  // namespace platform
