#pragma once

#include <memory>
#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGeometry.h"

namespace platform {
class UIImage;
}

namespace kestrin {

// The pictures of the ten TriPin shapes: the app picture of the shape's name
// ("TriPin-Logo0-3X" ...) when the bundle has one, else the shape drawn in
// one colour on a clear ground. Main thread.
class TriPinShapeImages {
public:
    static constexpr double kSide = 30;
    // Null for a name outside the shape table.
    static std::shared_ptr<platform::UIImage> imageForShapeName(
        const std::string& shapeName, const platform::UIColor& color = platform::UIColor::whiteColor());
    // The dome under a key's shape ("Half-Circle"), flat side down, in the colour.
    static std::shared_ptr<platform::UIImage> halfCircleImage(const platform::UIColor& color, platform::CGSize size);
};

}  // namespace kestrin
