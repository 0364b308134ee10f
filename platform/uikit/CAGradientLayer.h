#pragma once

#include <string>
#include <vector>

#include "platform/uikit/CALayer.h"

namespace platform {

inline constexpr const char* kCAGradientLayerAxial = "axial";
inline constexpr const char* kCAGradientLayerRadial = "radial";

// A layer that fills its bounds with a gradient: the colours at the
// locations (spread evenly when none), from the start point to the end
// point in unit coordinates of the layer (top centre to bottom centre by
// default). Radial gradients grow from the start point out to the end point.
class CAGradientLayer : public CALayer {
public:
    std::vector<UIColor> colors;
    std::vector<double> locations;
    CGPoint startPoint{0.5, 0};
    CGPoint endPoint{0.5, 1};
    std::string type = kCAGradientLayerAxial;

    void drawInContext(CGContext& context) const override;
};

}  // namespace platform
