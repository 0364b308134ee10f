/*
 * Fills the layer's rectangle with a linear or radial gradient, clipped to its bounds; without
 * colours it draws nothing.
 */
#include "platform/uikit/CAGradientLayer.h"

#include <cmath>

#include "platform/graphics/CGContext.h"

namespace platform {

void CAGradientLayer::drawInContext(CGContext& context) const {
    if (colors.empty()) return;
    const double w = frame.size.width, h = frame.size.height;
    // Locations count only when there is one for each colour; otherwise an empty list goes along.
    CGGradient gradient{colors, locations.size() == colors.size() ? locations : std::vector<double>{}};
    const CGPoint start{startPoint.x * w, startPoint.y * h};
    const CGPoint end{endPoint.x * w, endPoint.y * h};
    context.saveGState();
    context.clipToRect({{0, 0}, {w, h}});
    const CGGradientDrawingOptions both = kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation;
    if (type == kCAGradientLayerRadial) {
        // The radius is the distance between the two points: (0, 0) to (30, 40) gives 50.
        context.drawRadialGradient(gradient, start, 0, start, std::hypot(end.x - start.x, end.y - start.y), both);
    } else {
        context.drawLinearGradient(gradient, start, end, both);
    }
    context.restoreGState();
}

}  // namespace platform
