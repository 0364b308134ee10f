#pragma once

#include <any>
#include <memory>

#include "platform/uikit/CAAnimation.h"

namespace platform {

// From, to and by values of one key path; values are of the key path's type
// (a double for "opacity" or "transform.rotation.z").
class CABasicAnimation : public CAPropertyAnimation {
public:
    static std::shared_ptr<CABasicAnimation> animationWithKeyPath(const std::string& keyPath) {
        return std::make_shared<CABasicAnimation>(keyPath);
    }
    explicit CABasicAnimation(std::string keyPath) : CAPropertyAnimation(std::move(keyPath)) {}

    std::any fromValue;
    std::any toValue;
    std::any byValue;
};

}  // namespace platform
