#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/graphics/UIColor.h"

namespace platform {

class UIImage;
class vImageBuffer;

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

// The steps of the effect, for effects that compose them otherwise.

// The odd side of the three box passes that approximate a Gaussian of the
// radius in pixels: floor(radius * 3 * sqrt(2 pi) / 4 + 0.5), plus 1 when even.
uint32_t boxSideForRadius(double radiusPixels);
// Three box passes of the side over the buffer, edge pixels extended.
void boxBlur(vImageBuffer& buffer, uint32_t side);
// The saturation matrix of the factor for the buffers' channel order (rows
// source channels, columns destination channels), in steps of 1/256,
// each entry rounded to the nearest whole number, halves away from zero.
void saturationMatrix(double saturationDeltaFactor, int16_t matrix[16]);
// The saturation of every pixel multiplied by the factor (luminance kept;
// the matrix in 1/256 steps), premultiplied colour kept within alpha.
void saturate(vImageBuffer& buffer, double saturationDeltaFactor);
// The colour laid over every pixel (source over).
void tint(vImageBuffer& buffer, const UIColor& colour);

}  // namespace ImageEffects

}  // namespace platform
