#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "tests/support/PaintedImage.h"

namespace zm::test {

// A real PNG of one colour.
inline std::string pngOfColor(size_t width, size_t height, platform::CGPixel pixel) {
    auto image = kestrin::test::paintedImage(width, height, [&](size_t, size_t) { return pixel; });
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
