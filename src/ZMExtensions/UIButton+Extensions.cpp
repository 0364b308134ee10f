/*
 * Replaces a target's touch-up-inside action on a button. The removal has to come first, or it
 * would also take the new action.
 */
#include "ZMExtensions/UIButton+Extensions.h"

#include "platform/uikit/UIButton.h"

namespace zm {

void setTarget(platform::UIButton& button, const std::weak_ptr<void>& target, const std::string& selector,
               platform::UIControl::Action action) {
    button.removeTarget(target, "", platform::UIControlEventTouchUpInside);
    button.addTarget(target, selector, std::move(action), platform::UIControlEventTouchUpInside);
}

}  // namespace zm
