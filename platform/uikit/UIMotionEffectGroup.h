#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UIMotionEffect.h"

namespace platform {

// Motion effects applied together, as one effect of a view.
class UIMotionEffectGroup : public UIMotionEffect {
public:
    std::vector<std::shared_ptr<UIMotionEffect>> motionEffects;
};

}  // namespace platform
