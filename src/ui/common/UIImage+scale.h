#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/CGGeometry.h"
#include "platform/graphics/CGImage.h"

namespace platform {
class UIImage;
class CGContext;
}  // namespace platform

// Proportional and forced scaling of pictures, drawn upright, and the bitmap
// helpers they draw with. Stateless; any thread. Each picture operation
// answers null for no picture, one without pixels or nothing to draw.
namespace scale {

// The picture scaled by one factor to fit inside the size (the smaller
// ratio of the size to its points), upright, at the main screen's scale.
std::shared_ptr<platform::UIImage> scaleToSize(const std::shared_ptr<platform::UIImage>& image, platform::CGSize size);
// The picture stretched to exactly the size (points of its scale), upright,
// at the main screen's scale.
std::shared_ptr<platform::UIImage> scaleToForceSize(const std::shared_ptr<platform::UIImage>& image,
                                                    platform::CGSize size);
// scaleToForceSize with `force`, else scaleToSize.
std::shared_ptr<platform::UIImage> scaleToSizeWithForceOption(const std::shared_ptr<platform::UIImage>& image,
                                                              platform::CGSize size, bool force);

}  // namespace scale

// The one factor from a size to a target size: 0 when the size has a zero
// side; else the larger of the width and height ratios with `maximize`, the
// smaller without, capped to 1 with `onlyScaleDown`.
float GetScaleForProportionalResize(platform::CGSize size, platform::CGSize target, bool onlyScaleDown, bool maximize);
// A bitmap context of 8 bits per component; RGB when no colour space is
// given, premultiplied-first alpha when no alpha layout is given. Null for a
// size that is empty or over the bitmap limits.
std::shared_ptr<platform::CGContext> CreateCGBitmapContextForWidthAndHeight(
    unsigned width, unsigned height, std::optional<platform::CGColorSpaceModel> colorSpace,
    std::optional<platform::CGImageAlphaInfo> bitmapInfo);
// The picture's pixels turned upright and scaled by the factor, or drawn at
// newWidth x newHeight points of its scale when either is not 0.
std::shared_ptr<platform::CGImage> CreateCGImageFromUIImageScaled(const std::shared_ptr<platform::UIImage>& image,
                                                                  float scaleFactor, int newWidth, int newHeight);
