/*
 * Fills an RGBA buffer by calling paint once for each pixel, row by row from y = 0, then wraps it
 * as an image. What paint returns must convert to a CGPixel.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"

namespace kestrin::test {

// A picture whose pixel (x, y) is paint(x, y), at the given scale and orientation.
template <class Paint>
std::shared_ptr<platform::UIImage> paintedImage(size_t width, size_t height, Paint paint, double scale = 1,
                                                platform::UIImageOrientation orientation =
                                                    platform::UIImageOrientation::Up) {
    std::vector<uint8_t> rgba(width * height * 4);
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            const platform::CGPixel p = paint(x, y);
            // Rows follow one another without padding, four bytes a pixel: with width 4, pixel (1,
            // 2) starts at (2 * 4 + 1) * 4 = 36.
            uint8_t* out = &rgba[(y * width + x) * 4];
            out[0] = p.red;
            out[1] = p.green;
            out[2] = p.blue;
            out[3] = p.alpha;
        }
    }
    return platform::UIImage::imageWithCGImage(platform::CGImage::createWithRGBA(width, height, rgba.data()), scale,
                                               orientation);
}

}  // namespace kestrin::test
