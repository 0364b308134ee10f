/*
 * Supplies the pictures shown on the keys. A shape name is first turned into its index in
 * TriPinParts; a bundled picture for that index wins, otherwise drawShape paints the shape with
 * paths. Shapes and dome both pass through drawnImage, which prepares the bitmap, colour and scale
 * and then runs the given drawing function at once. Coordinates in drawShape are fractions of the
 * side s with y growing downwards, so a shape keeps its proportions at any side.
 */
#include "ui/auth/tripin/TriPinShapeImages.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "ui/auth/tripin/TriPinParts.h"

namespace kestrin {
namespace {

using platform::CGContext;
using platform::CGRectMake;
constexpr double kPi = std::numbers::pi;

// Walks round the centre in points * 2 steps, switching between the outer radius 0.48 s and the
// inner one. With 5 points, inner 0.2 and s = 30 the radii are 14.4 and 6, and each step turns 36
// degrees. The start at -kPi / 2 puts the first tip at the top.
void star(CGContext& c, double s, int points, double inner) {
    c.beginPath();
    for (int i = 0; i < points * 2; ++i) {
        const double r = (i % 2 == 0 ? 0.48 : inner) * s;
        const double a = -kPi / 2 + i * kPi / points;
        const double x = s / 2 + r * std::cos(a), y = s / 2 + r * std::sin(a);
        if (i == 0) c.moveToPoint(x, y);
        else c.addLineToPoint(x, y);
    }
    c.closePath();
    c.fillPath();
}

// Draws shape `index` of the table into a square of side s.
void drawShape(CGContext& c, std::size_t index, double s) {
    switch (index) {
        case 0:  // plus
            c.fillRect(CGRectMake(s * 0.38, s * 0.05, s * 0.24, s * 0.9));
            c.fillRect(CGRectMake(s * 0.05, s * 0.38, s * 0.9, s * 0.24));
            break;
        case 1:  // flag: a pole and a cloth
            c.fillRect(CGRectMake(s * 0.15, s * 0.05, s * 0.09, s * 0.9));
            c.beginPath();
            c.moveToPoint(s * 0.24, s * 0.08);
            c.addLineToPoint(s * 0.9, s * 0.28);
            c.addLineToPoint(s * 0.24, s * 0.5);
            c.closePath();
            c.fillPath();
            break;
        case 2: star(c, s, 5, 0.2); break;
        case 3:  // flower: five petals round a heart
            for (int i = 0; i < 5; ++i) {
                const double a = -kPi / 2 + i * 2 * kPi / 5;
                // The petal's centre lies 0.26 s from the middle; taking off 0.18 s, half the
                // petal's width, moves from that centre to the rectangle's corner.
                c.fillEllipseInRect(CGRectMake(s / 2 + 0.26 * s * std::cos(a) - s * 0.18,
                                               s / 2 + 0.26 * s * std::sin(a) - s * 0.18, s * 0.36, s * 0.36));
            }
            break;
        case 4:  // heart
            c.beginPath();
            c.moveToPoint(s * 0.5, s * 0.92);
            // From the bottom tip the outline climbs the left side and drops into the notch at
            // (0.5, 0.28); the next two curves mirror it about x = 0.5 back to the tip.
            c.addCurveToPoint(s * 0.05, s * 0.6, s * 0.0, s * 0.2, s * 0.28, s * 0.12);
            c.addCurveToPoint(s * 0.42, s * 0.08, s * 0.5, s * 0.2, s * 0.5, s * 0.28);
            c.addCurveToPoint(s * 0.5, s * 0.2, s * 0.58, s * 0.08, s * 0.72, s * 0.12);
            c.addCurveToPoint(s * 1.0, s * 0.2, s * 0.95, s * 0.6, s * 0.5, s * 0.92);
            c.closePath();
            c.fillPath();
            break;
        case 5:  // yin and yang: a ring with one half filled and two eyes
            c.setLineWidth(s * 0.06);
            c.strokeEllipseInRect(CGRectMake(s * 0.05, s * 0.05, s * 0.9, s * 0.9));
            c.beginPath();
            // Each arc starts where the last one ended. The right half of the big circle ends at y
            // = 0.95 s, the lower small arc bulges left up to the middle, and the upper one, run
            // in the other direction, bulges right to the top at 0.05 s. The small radius must
            // stay half of 0.45 for the ends to meet.
            c.addArc(s / 2, s / 2, s * 0.45, -kPi / 2, kPi / 2, false);
            c.addArc(s / 2, s * 0.725, s * 0.225, kPi / 2, -kPi / 2, false);
            c.addArc(s / 2, s * 0.275, s * 0.225, kPi / 2, -kPi / 2, true);
            c.closePath();
            c.fillPath();
            c.fillEllipseInRect(CGRectMake(s * 0.44, s * 0.22, s * 0.12, s * 0.12));
            break;
        case 6:  // triangle
            c.beginPath();
            c.moveToPoint(s * 0.5, s * 0.06);
            c.addLineToPoint(s * 0.95, s * 0.9);
            c.addLineToPoint(s * 0.05, s * 0.9);
            c.closePath();
            c.fillPath();
            break;
        case 7: c.fillEllipseInRect(CGRectMake(s * 0.06, s * 0.06, s * 0.88, s * 0.88)); break;
        case 8:  // clover: three leaves and a stem
            c.fillEllipseInRect(CGRectMake(s * 0.3, s * 0.05, s * 0.4, s * 0.4));
            c.fillEllipseInRect(CGRectMake(s * 0.08, s * 0.35, s * 0.4, s * 0.4));
            c.fillEllipseInRect(CGRectMake(s * 0.52, s * 0.35, s * 0.4, s * 0.4));
            c.fillRect(CGRectMake(s * 0.46, s * 0.5, s * 0.08, s * 0.45));
            break;
        // Takes index 9, the square, as well as an index beyond the table.
        default: c.fillRect(CGRectMake(s * 0.1, s * 0.1, s * 0.8, s * 0.8)); break;
    }
}

// A picture of the size at the screen's scale, drawn in one colour by `draw`.
std::shared_ptr<platform::UIImage> drawnImage(platform::CGSize size, const platform::UIColor& color,
                                              const std::function<void(CGContext&)>& draw) {
    // The same scale goes to the bitmap and to the finished image, so the size stays in points: a
    // side of 30 at scale 2 is 60 pixels wide and still measures 30.
    const double scale = platform::UIScreen::mainScreen()->scale();
    auto context = CGContext::createImageContext(size, false, scale);
    if (!context) return nullptr;
    // Both colours are set because the ring of shape 5 is stroked while the other parts are
    // filled.
    context->setFillColor(color);
    context->setStrokeColor(color);
    draw(*context);
    auto image = context->makeImage();
    return image ? platform::UIImage::imageWithCGImage(image, scale) : nullptr;
}

}  // namespace

std::shared_ptr<platform::UIImage> TriPinShapeImages::imageForShapeName(const std::string& shapeName,
                                                                     const platform::UIColor& color) {
    const auto index = TriPinParts::shapeIndex(shapeName);
    if (!index) return nullptr;
    // A bundled picture is returned as it is; `color` takes effect just for the drawn shape.
    if (auto image = platform::UIImage::imageNamed(TriPinParts::kShapeImageNames[*index])) return image;
    const double side = kSide;
    const std::size_t shape = *index;
    return drawnImage({side, side}, color, [shape, side](CGContext& c) { drawShape(c, shape, side); });
}

std::shared_ptr<platform::UIImage> TriPinShapeImages::halfCircleImage(const platform::UIColor& color,
                                                                    platform::CGSize size) {
    if (size.width <= 0 || size.height <= 0) return nullptr;
    return drawnImage(size, color, [size](CGContext& c) {
        c.beginPath();
        // The centre sits on the bottom edge and the angles run over the top. The smaller of half
        // the width and the height keeps the dome inside: 40 by 10 gives radius 10, 40 by 30 gives
        // radius 20.
        c.addArc(size.width / 2, size.height, std::min(size.width / 2, size.height), kPi, 2 * kPi, false);
        c.closePath();
        c.fillPath();
    });
}

}  // namespace kestrin
