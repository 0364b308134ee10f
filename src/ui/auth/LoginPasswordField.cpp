/*
 * The text traits are set once at construction, and the edit menu is answered by exact action
 * string, colon included, so paste stays allowed.
 */
#include "ui/auth/LoginPasswordField.h"

#include "platform/uikit/UITextInputTraits.h"

namespace kestrin {

LoginPasswordField::LoginPasswordField(const platform::CGRect& frame) : platform::UITextField(frame) {
    setSecureTextEntry(true);
    setAutocorrectionType(platform::UITextAutocorrectionType::No);
    setAutocapitalizationType(platform::UITextAutocapitalizationType::None);
}

bool LoginPasswordField::canPerformAction(const std::string& action) const {
    return action != "copy:" && action != "cut:";
}

}  // namespace kestrin
