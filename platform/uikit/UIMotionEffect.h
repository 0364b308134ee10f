#pragma once

#include <any>
#include <memory>
#include <string>

namespace platform {

// A motion effect on a view, recorded (there is no device tilt here).
class UIMotionEffect {
public:
    virtual ~UIMotionEffect() = default;
};

enum class UIInterpolatingMotionEffectType { TiltAlongHorizontalAxis, TiltAlongVerticalAxis };

}  // namespace platform

// The derived kind, declared in its own header, comes with its base.
#include "platform/uikit/UIInterpolatingMotionEffect.h"
