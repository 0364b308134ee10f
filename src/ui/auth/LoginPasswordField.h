#pragma once

#include <string>

#include "platform/uikit/UITextField.h"

namespace kestrin {

// The field of the long password screen: secure entry, no suggestions, no
// autocorrection or capitals, and no copy or cut of what was typed. Main thread.
class LoginPasswordField : public platform::UITextField {
public:
    explicit LoginPasswordField(const platform::CGRect& frame);
    // The edit menu's actions the field allows: neither "copy:" nor "cut:".
    bool canPerformAction(const std::string& action) const;
};

}  // namespace kestrin
