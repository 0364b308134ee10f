#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/foundation/CGGeometry.h"
#include "platform/graphics/UIColor.h"

namespace platform {
class UIImage;
}

// The frosted-glass blur of the app's views and backgrounds: a crop, a
// reduction to a quarter, three box passes approximating a Gaussian, a
// saturation change and a tint. Stateless; runs on the caller's thread.
namespace HUDImageEffects {

// The blur styles of the named backgrounds.
enum class BlurStyle { ExtraLight = 0, Light = 1, Dark = 2, ExtraDark = 3 };

// The odd box side of a blur radius in pixels (8 gives 15, 20 gives 39).
uint32_t boxSizeForRadius(double radius);

// The crop rectangle (taken unchanged in the picture's stored pixels) reduced
// to a quarter of `resize` in each direction (whole pixels, scale 1), then,
// at the main screen's scale, blurred with `blurRadius` (pixels, not scaled),
// its saturation multiplied by `saturationDeltaFactor`, drawn again through
// the mask when one is given, and covered with the tint. Answers null (and
// logs why) for a picture under 1 x 1 point or without pixels, a mask
// without pixels, a crop outside the picture or a reduction to nothing.
std::shared_ptr<platform::UIImage> applyBlurWithCrop(const std::shared_ptr<platform::UIImage>& image,
                                                     const platform::CGRect& crop, platform::CGSize resize,
                                                     double blurRadius,
                                                     const std::optional<platform::UIColor>& tintColor,
                                                     double saturationDeltaFactor,
                                                     const std::shared_ptr<platform::UIImage>& maskImage);

// The whole picture at its own size blurred with a preset: the radius times
// the main screen's scale, the saturation, the blurred picture laid over the
// unblurred one, then the tint. Same size and scale as the picture; null for
// no picture or one without pixels.
std::shared_ptr<platform::UIImage> applyBlurStyle(const std::shared_ptr<platform::UIImage>& image, BlurStyle style);

}  // namespace HUDImageEffects
