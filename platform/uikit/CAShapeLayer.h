#pragma once

#include <optional>
#include <vector>

#include "platform/graphics/CGPath.h"
#include "platform/uikit/CALayer.h"

namespace platform {

// A layer that draws a path in its own coordinates: filled with the fill
// colour (black by default, none when unset), then stroked with the stroke
// colour at the line width and dash pattern when a stroke colour is set.
class CAShapeLayer : public CALayer {
public:
    std::optional<CGPath> path;
    std::optional<UIColor> fillColor = UIColor::blackColor();
    std::optional<UIColor> strokeColor;
    double lineWidth = 1;
    std::vector<double> lineDashPattern;
    // The scale the layer is drawn at (kept for callers; drawing follows the context).
    double contentsScale = 1;

    void drawInContext(CGContext& context) const override;
};

}  // namespace platform
