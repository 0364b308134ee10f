/*
 * Draws a shape layer's path into a context, the fill first and the stroke over it, inside one
 * saved graphics state so that colours, width and dashes do not leak to the caller.
 */
#include "platform/uikit/CAShapeLayer.h"

#include "platform/graphics/CGContext.h"

namespace platform {

void CAShapeLayer::drawInContext(CGContext& context) const {
    if (!path || path->isEmpty()) return;
    context.saveGState();
    if (fillColor && fillColor->alpha > 0) {
        context.beginPath();
        path->addToContext(context);
        context.setFillColor(*fillColor);
        context.fillPath();
    }
    if (strokeColor && strokeColor->alpha > 0 && lineWidth > 0) {
        // The stroke builds its path anew, so it does not depend on whether the fill ran.
        context.beginPath();
        path->addToContext(context);
        context.setStrokeColor(*strokeColor);
        context.setLineWidth(lineWidth);
        context.setLineDash(0, lineDashPattern);
        context.strokePath();
    }
    context.restoreGState();
}

}  // namespace platform
