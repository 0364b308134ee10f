/*
 * Keeps a switch at 51 by 31 points, whatever size is asked for.
 */
#include "platform/uikit/UISwitch.h"

namespace platform {

UISwitch::UISwitch() : UISwitch(CGRect{{0, 0}, {51, 31}}) {}

UISwitch::UISwitch(const CGRect& frame) : UIControl(CGRect{frame.origin, {51, 31}}) {}

void UISwitch::didTapInside(CGPoint) {
    // Flipped before sending, so handlers read the new state.
    on_ = !on_;
    sendActionsForControlEvents(UIControlEventValueChanged);
}

}  // namespace platform
