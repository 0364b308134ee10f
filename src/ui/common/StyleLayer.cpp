/*
 * Builds the outline of a grouped-cell background as one closed path and puts it on a shape layer.
 * The factory turns the position into two flags, and pillPath uses them to choose an arc or a
 * square edge for each side. Colour is applied separately through setStyleColor.
 */
#include "ui/common/StyleLayer.h"

#include <numbers>

#include "platform/uikit/UIScreen.h"

namespace kestrin {

namespace {

// The rectangle (in the layer's own coordinates) with the chosen corners
// rounded by half its height.
platform::CGPath pillPath(const platform::CGSize& size, bool roundLeft, bool roundRight) {
    constexpr double pi = std::numbers::pi;
    const double w = size.width;
    const double h = size.height;
    const double r = h / 2;
    platform::CGPath path;
    if (roundLeft) {
        path.moveToPoint(r, 0);
    } else {
        path.moveToPoint(0, 0);
    }
    if (roundRight) {
        path.addLineToPoint(w - r, 0);
        // For a 100 by 40 frame r is 20: the arc turns about (80, 20), from (80, 0) through (100,
        // 20) to (80, 40).
        path.addArc(w - r, r, r, -pi / 2, pi / 2, false);
    } else {
        path.addLineToPoint(w, 0);
        path.addLineToPoint(w, h);
    }
    if (roundLeft) {
        path.addLineToPoint(r, h);
        path.addArc(r, r, r, pi / 2, 3 * pi / 2, false);
    } else {
        path.addLineToPoint(0, h);
    }
    path.closeSubpath();
    return path;
}

}  // namespace

std::shared_ptr<StyleLayer> StyleLayer::styleLayerInFrame(const platform::CGRect& frame, int position) {
    auto layer = std::make_shared<StyleLayer>();
    layer->frame = frame;
    // Each flag rules out the opposite side, so Both sets the two of them. Another position leaves
    // the path unset.
    if (position == Left || position == Both || position == Right) {
        layer->path = pillPath(frame.size, position != Right, position != Left);
    }
    layer->zPosition = kZPosition;
    layer->contentsScale = platform::UIScreen::mainScreen()->scale();
    return layer;
}

void StyleLayer::setStyleColor(const platform::UIColor& color) {
    fillColor = color;
    strokeColor = platform::UIColor::clearColor();
    lineWidth = 0;
    lineDashPattern.clear();
}

}  // namespace kestrin
