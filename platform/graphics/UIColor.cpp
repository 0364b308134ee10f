/*
 * Turns a colour into short text for logs; a red of 0.5 is written as 128, since 127.5 rounds away
 * from zero.
 */
#include "platform/graphics/UIColor.h"

#include <cmath>
#include <cstdio>

namespace platform {

std::string UIColor::description() const {
    if (patternImage) return "pattern";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "rgba(%d,%d,%d,%g)", static_cast<int>(std::lround(red * 255)),
                  static_cast<int>(std::lround(green * 255)), static_cast<int>(std::lround(blue * 255)), alpha);
    return buffer;
}

}  // namespace platform
