#pragma once

#include <any>
#include <memory>
#include <vector>

#include "platform/uikit/CAAnimation.h"

namespace platform {

// Values of one key path at key times (a shake, a bounce).
class CAKeyframeAnimation : public CAPropertyAnimation {
public:
    static std::shared_ptr<CAKeyframeAnimation> animationWithKeyPath(const std::string& keyPath) {
        return std::make_shared<CAKeyframeAnimation>(keyPath);
    }
    explicit CAKeyframeAnimation(std::string keyPath) : CAPropertyAnimation(std::move(keyPath)) {}

    std::vector<std::any> values;
    std::vector<double> keyTimes;
    std::string calculationMode = "linear";
};

}  // namespace platform
