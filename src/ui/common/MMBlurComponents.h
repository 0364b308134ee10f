#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/UIColor.h"

namespace platform {
class UIImage;
}

// The parameters of one blur effect: the radius (pixels of the reduced
// picture), the colour laid over the result, the saturation factor (1 keeps
// it) and a mask limiting where the blur shows. The named effects all have
// radius 8 and no mask.
class MMBlurComponents {
public:
    double radius = 0;
    std::optional<platform::UIColor> tintColor;
    double saturationDeltaFactor = 1;
    std::shared_ptr<platform::UIImage> maskImage;

    // The app's main tint at alpha 0.2, saturation 1.8.
    static std::shared_ptr<MMBlurComponents> lightEffect();
    // Black at alpha 0.5, saturation 3.
    static std::shared_ptr<MMBlurComponents> darkEffect();
    // Pure red, green or blue at alpha 0.1, saturation 3.
    static std::shared_ptr<MMBlurComponents> coralEffect();
    static std::shared_ptr<MMBlurComponents> neonEffect();
    static std::shared_ptr<MMBlurComponents> skyEffect();
};
