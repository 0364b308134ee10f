#pragma once

#include <memory>

#include "platform/foundation/CGGeometry.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGeometry.h"
#include "platform/graphics/UIViewContentMode.h"

namespace platform {
class UIImage;
}

// Resizing, cropping and thumbnails of pictures. One point is one pixel of
// the receiver (the app passes camera photos of scale 1); every result is
// upright. Stateless, any thread. Each answers null for no picture, one
// without pixels or an empty target.
namespace Resize {

// Whether a picture of the size can be drawn: finite and not empty.
bool isDrawableSize(platform::CGSize size);

// A square thumbnail of side t inside a transparent border of b pixels, its
// corners rounded with radius r: the picture aspect-filled into t x t, its
// centred square cut out, the border added, the corners rounded.
std::shared_ptr<platform::UIImage> thumbnailImage(const std::shared_ptr<platform::UIImage>& image, long thumbnailSize,
                                                  long borderSize, long cornerRadius,
                                                  platform::CGInterpolationQuality quality);
// The picture scaled by one ratio into the bounds: aspect fit takes the
// smaller ratio, aspect fill the larger. Any other mode is a programming
// error: logged "Unsupported content mode: N", answers null.
std::shared_ptr<platform::UIImage> resizedImageWithContentMode(const std::shared_ptr<platform::UIImage>& image,
                                                               platform::UIViewContentMode contentMode,
                                                               platform::CGSize bounds,
                                                               platform::CGInterpolationQuality quality);
// The picture redrawn upright at the new size (whole pixels of its scale).
std::shared_ptr<platform::UIImage> resizedImage(const std::shared_ptr<platform::UIImage>& image,
                                                platform::CGSize newSize, platform::CGInterpolationQuality quality);
// The same with a given transform; `transpose` draws the stored pixels with
// width and height swapped.
std::shared_ptr<platform::UIImage> resizedImageTransformDrawTransposed(const std::shared_ptr<platform::UIImage>& image,
                                                                       platform::CGSize newSize,
                                                                       const platform::CGAffineTransform& transform,
                                                                       bool transpose,
                                                                       platform::CGInterpolationQuality quality);
// The transform that turns the picture's stored pixels upright in a bitmap
// of the size.
platform::CGAffineTransform transformForOrientation(const std::shared_ptr<platform::UIImage>& image,
                                                    platform::CGSize newSize);
// The stored pixels inside the rectangle times `scale`, as a picture of that
// scale, orientation Up.
std::shared_ptr<platform::UIImage> croppedImage(const std::shared_ptr<platform::UIImage>& image,
                                                const platform::CGRect& bounds, double scale);
// The picture drawn into a transparent picture of the size at the screen's scale.
std::shared_ptr<platform::UIImage> imageWithImageScaledToSize(const std::shared_ptr<platform::UIImage>& image,
                                                              platform::CGSize size);

}  // namespace Resize
