/*
 * Sizes and draws one ring segment centred on straight up. The constructor derives the frame,
 * anchor and band middle from the two radii and the segment count, and drawRect later fills the
 * same band in arcColor_; it draws nothing while that colour is clear. Touches pass through.
 */
#include "ui/auth/legacy/CDCircleThumb.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"

namespace kestrin {

namespace {

constexpr double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// A point of the circle of radius r around (c, c) at an angle (y down).
platform::CGPoint onCircle(double c, double r, double degrees) {
    return {c + r * std::cos(radians(degrees)), c + r * std::sin(radians(degrees))};
}

}  // namespace

CDCircleThumb::CDCircleThumb(double shortRadius, double longRadius, double numberOfSegments)
    : platform::UIView(platform::CGRectZero),
      sRadius_(shortRadius),
      lRadius_(longRadius),
      numberOfSegments_(numberOfSegments) {
    // A hundred segments and radii 100 and 150 give a half of 1.8 degrees, so arcs from 268.2 to
    // 271.8; the width is about 9.4 and the height about 50.05, a little over the band's 50
    // because the inner arc's ends dip.
    const double half = 360.0 / numberOfSegments / 2.0;
    const double span = 2 * half;
    const double start = 270 - half, end = 270 + half;
    double width = 0, height = 0;
    if (span <= 180) {
        // The outer arc's bounding box is as wide as its chord; the band reaches
        // down to the inner arc's end point.
        const auto a = onCircle(longRadius, longRadius, start);
        const auto b = onCircle(longRadius, longRadius, end);
        width = std::fabs(b.x - a.x);
        height = onCircle(longRadius, shortRadius, end).y;
    } else if (span > 269) {
        // Among positive whole counts just 1 comes here: its ring needs the full square.
        width = height = 2 * longRadius;
    }
    setFrame(platform::CGRectMake(0, 0, width, height));
    anchorPoint_ = {0.5, height > 0 ? ((longRadius - shortRadius) / 2) / height : 0};
    centerPoint_ = {width / 2, (longRadius - shortRadius) / 2};
    setOpaque(false);
    setBackgroundColor(platform::UIColor::clearColor());
}

void CDCircleThumb::drawRect(const platform::CGRect& rect) {
    auto context = platform::UIGraphicsGetCurrentContext();
    if (!context || arcColor_.alpha <= 0) return;
    const double half = 360.0 / numberOfSegments_ / 2.0;
    const double c = rect.origin.x + rect.size.width / 2;
    context->beginPath();
    context->addArc(c, lRadius_, lRadius_, radians(270 - half), radians(270 + half), false);
    // The inner arc runs back the other way, so the outline closes as a band without crossing
    // itself.
    context->addArc(c, lRadius_, sRadius_, radians(270 + half), radians(270 - half), true);
    context->closePath();
    context->setFillColor(arcColor_);
    context->fillPath();
}

bool CDCircleThumb::pointInside(platform::CGPoint, const platform::UIEvent*) const { return false; }

}  // namespace kestrin
