/*
 * Paints a radial gradient behind a screen's content. The setters only store the colours and the
 * area and mark the view for redrawing; drawRect later converts the area to points and paints.
 * Until both colours are set, only the base class draws.
 */
#include "ui/common/UIViewWithGradientAndBackground.h"

#include <algorithm>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGradient.h"
#include "platform/graphics/UIGraphics.h"

namespace kestrin {

namespace {
// Unit coordinates: origin 0 and size 1 cover the drawn rectangle whatever its size in points.
constexpr platform::CGRect kWholeView{{0, 0}, {1, 1}};
}

UIViewWithGradientAndBackground::UIViewWithGradientAndBackground(const platform::CGRect& frame)
    : platform::UIView(frame), gradientSize_(kWholeView) {}

std::shared_ptr<UIViewWithGradientAndBackground> UIViewWithGradientAndBackground::iPadDefaultScreenBackgroundView() {
    auto view = std::make_shared<UIViewWithGradientAndBackground>(platform::CGRect{{0, 0}, {1024, 768}});
    view->setBackgroundColor(platform::UIColor::colorWithWhite(0.92, 1));
    // The area is the whole view: an area given in points would be read in
    // unit coordinates and put the gradient's centre far outside the view.
    view->setGradientWithStartColorEndColor(lightGradientColor(), darkGradientColor());
    return view;
}

void UIViewWithGradientAndBackground::setGradientWithStartColorEndColor(const platform::UIColor& start,
                                                                         const platform::UIColor& end) {
    setGradientWithStartColorEndColorAndRect(start, end, kWholeView);
}

void UIViewWithGradientAndBackground::setGradientWithStartColorEndColorAndRect(const platform::UIColor& start,
                                                                                const platform::UIColor& end,
                                                                                const platform::CGRect& unitRect) {
    startColor_ = start;
    endColor_ = end;
    gradientSize_ = unitRect;
    setNeedsDisplay();
}

void UIViewWithGradientAndBackground::setFrame(const platform::CGRect& frame) {
    platform::UIView::setFrame(frame);
    // The area is relative, so a new size moves the centre and changes the radius in points; the
    // old drawing would no longer fit.
    setNeedsDisplay();
}

void UIViewWithGradientAndBackground::drawRect(const platform::CGRect& rect) {
    platform::UIView::drawRect(rect);
    auto context = platform::UIGraphicsGetCurrentContext();
    if (!context || !startColor_ || !endColor_) return;
    // For a 1024 x 768 rectangle and the area {0.5, 0}, {0.5, 1}, x is 512, y 0, w 512 and h 768,
    // which puts the centre at (768, 384) and makes the radius 768.
    const double x = rect.origin.x + rect.size.width * gradientSize_.origin.x;
    const double y = rect.origin.y + rect.size.height * gradientSize_.origin.y;
    const double w = rect.size.width * gradientSize_.size.width;
    const double h = rect.size.height * gradientSize_.size.height;
    const platform::CGPoint centre{x + w / 2, y + h / 2};
    platform::CGGradient gradient{{*startColor_, *endColor_}, {}};
    // Saving and restoring the state keeps the clip and blend mode from affecting later drawing in
    // this context.
    context->saveGState();
    context->clipToRect(rect);
    context->setBlendMode(platform::CGBlendMode::Normal);
    context->drawRadialGradient(gradient, centre, 0, centre, std::max(w, h), platform::kCGGradientDrawsAfterEndLocation);
    context->restoreGState();
}

}  // namespace kestrin
