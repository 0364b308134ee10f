#pragma once

#include <memory>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGeometry.h"

namespace platform {
class UIImage;
class UIView;
}  // namespace platform

// Image operations of the library. Each answers a new image and never changes
// its arguments; each answers null when there is nothing to draw (an image
// without pixels, an empty size, a cut that leaves nothing). Main thread for
// the two that work with views; the others keep no state.
namespace zm {

// A solid image of the colour: the size times the main screen's scale in
// pixels, at scale 1.
std::shared_ptr<platform::UIImage> imageWithColor(const platform::UIColor& color,
                                                  platform::CGSize size = {1, 1});
// The centred square of the side of the shorter side (the cut is taken in
// pixel coordinates as given, so it is centred for images of scale 1 facing
// up), at the main screen's scale and the image's orientation.
std::shared_ptr<platform::UIImage> squareImage(const std::shared_ptr<platform::UIImage>& image);
// squareImage of `image`, then resizeImage to `size`.
std::shared_ptr<platform::UIImage> squareImageTo(const std::shared_ptr<platform::UIImage>& image,
                                                 platform::CGSize size);
// The image scaled to fit inside `size`, keeping its aspect (nothing padded), at scale 1.
std::shared_ptr<platform::UIImage> resizeImage(const std::shared_ptr<platform::UIImage>& image,
                                               platform::CGSize size);
// The image scaled so that its shorter side is `minValue`, keeping its aspect, at scale 1.
std::shared_ptr<platform::UIImage> resizeImageWithMinValue(const std::shared_ptr<platform::UIImage>& image,
                                                           double minValue);
// `left` and `right` side by side in two halves of `size`, each filling its
// half (aspect fill) and cut at its edges.
std::shared_ptr<platform::UIImage> combinePicture(const std::shared_ptr<platform::UIImage>& left,
                                                  const std::shared_ptr<platform::UIImage>& right,
                                                  platform::CGSize size);
// The image's shape filled with the colour, at its size and scale.
std::shared_ptr<platform::UIImage> coloredImage(const std::shared_ptr<platform::UIImage>& image,
                                                const platform::UIColor& color);
// The view and its subviews drawn at the main screen's scale.
std::shared_ptr<platform::UIImage> captureView(const std::shared_ptr<platform::UIView>& view);
// A grey copy without alpha (transparent parts come out black), one pixel per
// point of the image, at scale 1.
std::shared_ptr<platform::UIImage> grayScaleImage(const std::shared_ptr<platform::UIImage>& image);

}  // namespace zm
