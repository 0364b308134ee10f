#pragma once

#include <any>
#include <string>

#include "platform/uikit/UIMotionEffect.h"

namespace platform {

// Moves a key path of the view between two values as the device tilts.
class UIInterpolatingMotionEffect : public UIMotionEffect {
public:
    UIInterpolatingMotionEffect(std::string keyPath, UIInterpolatingMotionEffectType type)
        : keyPath(std::move(keyPath)), type(type) {}
    std::string keyPath;
    UIInterpolatingMotionEffectType type;
    std::any minimumRelativeValue;
    std::any maximumRelativeValue;
};

}  // namespace platform
