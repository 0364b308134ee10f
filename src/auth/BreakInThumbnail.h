#pragma once

#include <optional>

#include "platform/foundation/Bytes.h"

namespace kestrin {

// The thumbnail of a break-in photo: the photo filling a square of 60 points
// (cropped to its centre) inside a transparent border of 5 points, with
// corners rounded by 6 points, as PNG. The photo is decoded within a pixel
// bound, so a hostile picture cannot exhaust memory; the thumbnail is made
// by the media layer's picture resizing. Any thread.
class BreakInThumbnail {
public:
    static constexpr double kSize = 60;
    static constexpr double kBorder = 5;
    static constexpr double kCornerRadius = 6;
    static constexpr std::size_t kMaxPhotoPixels = 40u * 1000 * 1000;

    // The PNG data; nothing when the photo does not decode.
    static std::optional<platform::Bytes> pngThumbnailOfPhoto(const platform::Bytes& photo);
};

}  // namespace kestrin
