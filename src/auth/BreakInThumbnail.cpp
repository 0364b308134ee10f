/*
 * Turns photo data into a small PNG through a bounded decode, a resize and an encode, and gives
 * nothing when the decode or resize fails.
 */
#include "auth/BreakInThumbnail.h"

#include "media/UIImage+Resize.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/UIImage.h"

namespace kestrin {

// With a size of 60 and a border of 5, the resize gets 60 - 2 * 5 = 50 for the picture, and 5 + 50
// + 5 fills the 60 again.
std::optional<platform::Bytes> BreakInThumbnail::pngThumbnailOfPhoto(const platform::Bytes& photo) {
    auto image = platform::ImageDecoder::decodeWithin(photo, kMaxPhotoPixels);
    if (!image || image->width() == 0 || image->height() == 0) return std::nullopt;
    // The border lies around the picture: the picture itself is the size less both borders.
    auto thumbnail = Resize::thumbnailImage(platform::UIImage::imageWithCGImage(image, 1.0),
                                            static_cast<long>(kSize - 2 * kBorder), static_cast<long>(kBorder),
                                            static_cast<long>(kCornerRadius), platform::CGInterpolationQuality::High);
    if (!thumbnail) return std::nullopt;
    return platform::UIImagePNGRepresentation(thumbnail);
}

}  // namespace kestrin
