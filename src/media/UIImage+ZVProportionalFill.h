#pragma once

#include <memory>
#include <string>

#include "platform/graphics/UIGeometry.h"

namespace platform {
class UIImage;
}

// Resizing a picture to a target size by one of five methods. Stateless;
// runs on the caller's thread.
namespace ZVProportionalFill {

// The resizing methods (any other value: scale to cover, keep the top-left corner).
enum ResizingMethod : int {
    Crop = 0,       // scale to cover, keep the middle
    CropStart = 1,  // scale to cover, keep the left or top edge
    CropEnd = 2,    // scale to cover, keep the right or bottom edge
    Scale = 3,      // scaleToSize: fit inside the size
    Force = 4,      // scaleToForceSize: exactly the size
};

// The picture proportionally scaled to fit inside `size` points: its pixels
// (orientation applied) times the smaller of the two ratios of the size to
// its point size (enlarging too), cut to whole pixels, upright, with the
// screen's scale; nullptr for no picture, an empty size or nothing drawable.
std::shared_ptr<platform::UIImage> scaleToSize(const std::shared_ptr<platform::UIImage>& image, platform::CGSize size);
// The picture stretched to exactly `size` times its scale in pixels,
// upright, with the screen's scale; nullptr as above.
std::shared_ptr<platform::UIImage> scaleToForceSize(const std::shared_ptr<platform::UIImage>& image,
                                                    platform::CGSize size);

// The picture resized to `size` points by the method: methods 3 and 4 are
// scaleToSize and scaleToForceSize; the others scale it to cover the size
// (its displayed size, in single precision) and keep the part the method
// names, cut from its stored pixels and drawn with its orientation into a
// picture of the size at the screen's scale. nullptr for no picture, an
// empty size or one over the bitmap limits.
std::shared_ptr<platform::UIImage> imageToFitSize(const std::shared_ptr<platform::UIImage>& image,
                                                  platform::CGSize size, int method);
// imageToFitSize with method 0.
std::shared_ptr<platform::UIImage> imageCroppedToFitSize(const std::shared_ptr<platform::UIImage>& image,
                                                         platform::CGSize size);
// imageToFitSize with method 3.
std::shared_ptr<platform::UIImage> imageScaledToFitSize(const std::shared_ptr<platform::UIImage>& image,
                                                        platform::CGSize size);
// The picture aspect-fitted and centred in a transparent picture of `size`
// points at the screen's scale, as an image view of that size shows it;
// nullptr for an empty size.
std::shared_ptr<platform::UIImage> imageToFitSizeSlow(const std::shared_ptr<platform::UIImage>& image,
                                                      platform::CGSize size);
// The name of the picture's orientation ("UIImageOrientationUp" ...), "No
// INFO" for no picture.
std::string debugOrientationOfImage(const std::shared_ptr<platform::UIImage>& image);

}  // namespace ZVProportionalFill
