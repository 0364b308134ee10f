#pragma once

#include <string>

#include "platform/uikit/CAAnimation.h"

namespace platform {

// An animation of one key path of the layer ("transform.rotation.z", "opacity").
class CAPropertyAnimation : public CAAnimation {
public:
    explicit CAPropertyAnimation(std::string keyPath) : keyPath(std::move(keyPath)) {}
    std::string keyPath;
    bool cumulative = false;
    bool additive = false;
};

}  // namespace platform
