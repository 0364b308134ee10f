#pragma once

#include <cstddef>

#include "platform/graphics/UIGeometry.h"
#include "platform/graphics/CGImage.h"

namespace kestrin::test {

// Whether some pixel of the rectangle (in points, at the picture's scale) is
// dark, as text is.
inline bool hasDarkPixel(const platform::CGImage& image, const platform::CGRect& points, double scale) {
    for (auto y = std::size_t(points.origin.y * scale); y < std::size_t((points.origin.y + points.size.height) * scale); ++y) {
        for (auto x = std::size_t(points.origin.x * scale); x < std::size_t((points.origin.x + points.size.width) * scale);
             ++x) {
            const platform::CGPixel p = image.pixelAt(x, y);
            if (p.red < 100 && p.green < 100 && p.blue < 100) return true;
        }
    }
    return false;
}

}  // namespace kestrin::test
