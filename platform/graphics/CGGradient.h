#pragma once

#include <vector>

#include "platform/graphics/UIColor.h"

namespace platform {

// Colour stops of a gradient: colours at locations from 0 to 1. Without
// locations the colours are spread evenly from 0 to 1.
struct CGGradient {
    std::vector<UIColor> colors;
    std::vector<double> locations;

    // The location of stop `index`, spreading stops evenly when none are given.
    double locationAt(size_t index) const {
        if (index < locations.size()) return locations[index];
        return colors.size() < 2 ? 0.0 : double(index) / double(colors.size() - 1);
    }
};

using CGGradientDrawingOptions = unsigned;
inline constexpr CGGradientDrawingOptions kCGGradientDrawsBeforeStartLocation = 1 << 0;
inline constexpr CGGradientDrawingOptions kCGGradientDrawsAfterEndLocation = 1 << 1;

}  // namespace platform
