#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UIControl.h"

namespace platform {
class UIButton;
}

namespace zm {

// Leaves the button exactly one touch-up-inside action for the target:
// removes the target's touch-up-inside actions (every target's when the target
// is empty), then adds `action` named `selector`. Actions for other events stay.
void setTarget(platform::UIButton& button, const std::weak_ptr<void>& target, const std::string& selector,
               platform::UIControl::Action action);

}  // namespace zm
