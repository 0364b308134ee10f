/*
 * Supplies ready-made parameter sets for the blur effects, which differ only in tint and
 * saturation. Each call builds a new object, so a caller can adjust its copy without changing the
 * effect for others.
 */
#include "ui/common/MMBlurComponents.h"

using platform::UIColor;

namespace {

// The mask is left null, so the blur is not limited to a part of the picture.
std::shared_ptr<MMBlurComponents> effect(const UIColor& tint, double saturation) {
    auto components = std::make_shared<MMBlurComponents>();
    components->radius = 8;
    components->tintColor = tint;
    components->saturationDeltaFactor = saturation;
    return components;
}

// The main tint of the default colour theme (blue 27, 173, 248), which the
// light effect lays over its blur.
UIColor mainTintColor() { return UIColor(27.0 / 255, 173.0 / 255, 248.0 / 255, 1); }

}  // namespace

std::shared_ptr<MMBlurComponents> MMBlurComponents::lightEffect() {
    // The theme colour is opaque; only this local copy is made translucent.
    UIColor tint = mainTintColor();
    tint.alpha = 0.2;
    return effect(tint, 1.8);
}

std::shared_ptr<MMBlurComponents> MMBlurComponents::darkEffect() { return effect(UIColor(0, 0, 0, 0.5), 3); }
std::shared_ptr<MMBlurComponents> MMBlurComponents::coralEffect() { return effect(UIColor(1, 0, 0, 0.1), 3); }
std::shared_ptr<MMBlurComponents> MMBlurComponents::neonEffect() { return effect(UIColor(0, 1, 0, 0.1), 3); }
std::shared_ptr<MMBlurComponents> MMBlurComponents::skyEffect() { return effect(UIColor(0, 0, 1, 0.1), 3); }
