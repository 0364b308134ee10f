#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/uikit/CGImage.h"
#include "platform/uikit/UIImage.h"

namespace zm::test {

// A real PNG of one colour.
inline std::string pngOfColor(size_t width, size_t height, platform::CGPixel pixel) {
    std::vector<uint8_t> rgba(width * height * 4);
    for (size_t i = 0; i < width * height; ++i) {
        rgba[i * 4] = pixel.red;
        rgba[i * 4 + 1] = pixel.green;
        rgba[i * 4 + 2] = pixel.blue;
        rgba[i * 4 + 3] = pixel.alpha;
    }
    auto image = platform::UIImage::imageWithCGImage(platform::CGImage::createWithRGBA(width, height, rgba.data()));
    const auto png = platform::UIImagePNGRepresentation(image);
    return png ? std::string(png->begin(), png->end()) : std::string();
}

// The pixel in the middle of an image's bitmap.
inline platform::CGPixel middlePixel(const std::shared_ptr<platform::UIImage>& image) {
    auto bitmap = image ? image->cgImage() : nullptr;
    if (!bitmap) return {};
    return bitmap->pixelAt(bitmap->width() / 2, bitmap->height() / 2);
}

}  // namespace zm::test
