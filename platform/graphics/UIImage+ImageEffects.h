#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/UIColor.h"

namespace platform {

class UIImage;

// The platform's image effects: the frosted-glass blur of bars and bands.
namespace ImageEffects {

// The image blurred (three box passes approximating a Gaussian of `radius`
// points at the image's scale), its saturation multiplied by
// `saturationDeltaFactor` (1 keeps it), then the tint laid over the whole
// picture. Same size and scale as the image. Null for a null image, one
// without pixels, or a negative radius; a radius of 0 skips the blur.
std::shared_ptr<UIImage> applyBlurWithRadius(const std::shared_ptr<UIImage>& image, double radius,
                                             const std::optional<UIColor>& tintColor,
                                             double saturationDeltaFactor);

}  // namespace ImageEffects

}  // namespace platform
