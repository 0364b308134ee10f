#include "ZMExtensions/UIColor+Extensions.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "ZMExtensions/String+Extensions.h"

namespace zm {

namespace {

// A component times 255 cut toward zero; values an int cannot hold (and NaN)
// are brought to its range instead of overflowing.
int32_t scaled(double component) {
    const double v = std::trunc(component * 255.0);
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace

platform::UIColor colorWithRed(int red, int green, int blue) {
    return {static_cast<double>(red) / 255.0, static_cast<double>(green) / 255.0, static_cast<double>(blue) / 255.0,
            1.0};
}

platform::UIColor colorWithHexInt(uint32_t hex) {
    return colorWithRed(static_cast<int>((hex >> 16) & 0xff), static_cast<int>((hex >> 8) & 0xff),
                        static_cast<int>(hex & 0xff));
}

platform::UIColor colorWithHexString(const std::string& text) {
    return colorWithHexInt(convertHexStringToUInt32(text) & 0xffffff);
}

std::string toHexString(const platform::UIColor& color) {
    double r = 0, g = 0, b = 0, a = 0;
    color.getRed(&r, &g, &b, &a);
    // Wrapping arithmetic, as the platform's 32-bit integer formatting does.
    const uint32_t value = (static_cast<uint32_t>(scaled(r)) << 16) | (static_cast<uint32_t>(scaled(g)) << 8) |
                           static_cast<uint32_t>(scaled(b));
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%06x", value);
    return buffer;
}

}  // namespace zm
