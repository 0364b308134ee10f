#pragma once

#include <optional>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGeometry.h"

namespace platform {

// The shadow of a run of attributed text (the value of NSShadowAttributeName):
// its colour (the platform's default, black at one third, when none), its
// offset in points and its blur radius.
struct NSShadow {
    std::optional<UIColor> shadowColor;
    CGSize shadowOffset{0, -3};
    double shadowBlurRadius = 0;

    bool operator==(const NSShadow&) const = default;
};

}  // namespace platform
