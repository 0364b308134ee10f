/*
 * Draws the tracker pictures as vector shapes in a square bitmap. Each public method hands draw a
 * function that paints the shapes; draw makes the context, runs the function and wraps the bitmap
 * as an image. Positions and widths are fractions of the side, so a picture keeps its proportions
 * at any size. A null result means that no context or no bitmap could be made.
 */
#include "ui/auth/tracker/TrackerImages.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIScreen.h"

namespace kestrin {

namespace {

using Draw = void (*)(platform::CGContext&, double, const platform::UIColor&);

// The body is a plain function pointer, so the lambdas passed here cannot capture; side and colour
// reach them as arguments.
std::shared_ptr<platform::UIImage> draw(double side, const platform::UIColor& color, Draw body) {
    const double scale = platform::UIScreen::mainScreen()->scale();
    auto context = platform::CGContext::createImageContext({side, side}, false, scale);
    if (!context) return nullptr;
    body(*context, side, color);
    auto image = context->makeImage();
    return image ? platform::UIImage::imageWithCGImage(image, scale) : nullptr;
}

}  // namespace

std::shared_ptr<platform::UIImage> TrackerImages::watchBody(double side) {
    return draw(side, platform::UIColor::colorWithRed(0.55, 0.57, 0.6, 1), [](platform::CGContext& c, double s,
                                                                             const platform::UIColor& color) {
        // The straps above and below, then the round case.
        c.setFillColor(platform::UIColor::colorWithRed(0.25, 0.26, 0.28, 1));
        c.beginPath();
        // One strap runs the full height, centred since 0.34 + 0.32 / 2 is 0.5. The case of radius
        // 0.36 has to be painted after it, which leaves strap showing above 0.14 and below 0.86 of
        // the height.
        c.addRoundedRect(platform::CGRectMake(s * 0.34, 0, s * 0.32, s), s * 0.06);
        c.fillPath();
        c.setFillColor(color);
        c.beginPath();
        c.addArc(s / 2, s / 2, s * 0.36, 0, 2 * std::numbers::pi, false);
        c.fillPath();
    });
}

std::shared_ptr<platform::UIImage> TrackerImages::watchScreen(double side, const platform::UIColor& color) {
    return draw(side, color, [](platform::CGContext& c, double s, const platform::UIColor& fill) {
        c.setFillColor(fill);
        c.beginPath();
        // Same centre as the case in watchBody, but radius 0.3 against 0.36, so a rim stays
        // visible when this picture lies on the body.
        c.addArc(s / 2, s / 2, s * 0.3, 0, 2 * std::numbers::pi, false);
        c.fillPath();
        // Two hands and the activity dial's ticks.
        c.setStrokeColor(platform::UIColor::colorWithRed(0.2, 0.2, 0.22, 1));
        c.setLineWidth(s * 0.02);
        c.setLineCap(platform::CGLineCap::Round);
        c.beginPath();
        c.moveToPoint(s / 2, s / 2);
        c.addLineToPoint(s / 2, s * 0.3);
        c.moveToPoint(s / 2, s / 2);
        c.addLineToPoint(s * 0.64, s * 0.56);
        for (int tick = 0; tick < 12; ++tick) {
            // Twelve steps of 30 degrees. Ticks run from 0.25 to 0.28 of the side and the round
            // cap adds 0.01, so they end inside the dial's 0.3.
            const double a = tick * std::numbers::pi / 6;
            c.moveToPoint(s / 2 + std::cos(a) * s * 0.25, s / 2 + std::sin(a) * s * 0.25);
            c.addLineToPoint(s / 2 + std::cos(a) * s * 0.28, s / 2 + std::sin(a) * s * 0.28);
        }
        c.strokePath();
    });
}

std::shared_ptr<platform::UIImage> TrackerImages::scanningRing(double side, const platform::UIColor& color) {
    return draw(side, color, [](platform::CGContext& c, double s, const platform::UIColor& stroke) {
        c.setStrokeColor(stroke);
        c.setLineWidth(s * 0.03);
        c.setLineCap(platform::CGLineCap::Round);
        // Three quarters of a ring: its turning shows the search.
        c.beginPath();
        // The outer edge lies at 0.46 + 0.015 = 0.475 of the side, so the border does not cut the
        // stroke.
        c.addArc(s / 2, s / 2, s * 0.46, 0, 1.5 * std::numbers::pi, false);
        c.strokePath();
    });
}

std::shared_ptr<platform::UIImage> TrackerImages::checkMark(double side, const platform::UIColor& color) {
    return draw(side, color, [](platform::CGContext& c, double s, const platform::UIColor& fill) {
        c.setFillColor(fill);
        c.beginPath();
        c.addArc(s / 2, s / 2, s / 2, 0, 2 * std::numbers::pi, false);
        c.fillPath();
        c.setStrokeColor(platform::UIColor::whiteColor());
        c.setLineWidth(s * 0.12);
        c.setLineCap(platform::CGLineCap::Round);
        c.beginPath();
        c.moveToPoint(s * 0.28, s * 0.52);
        c.addLineToPoint(s * 0.44, s * 0.68);
        c.addLineToPoint(s * 0.72, s * 0.34);
        c.strokePath();
    });
}

}  // namespace kestrin
