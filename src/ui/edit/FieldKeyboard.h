#pragma once

#include <string>

#include "platform/uikit/UITextInputTraits.h"

namespace kestrin {

// The keyboard a field type is typed with, shared by the card fields and the
// item editor: number pad for numeric passwords and ids, e-mail keyboard for
// e-mails and user names, URL keyboard for addresses, phone pad for phone
// numbers, the default keyboard otherwise.
class FieldKeyboard {
public:
    static platform::UIKeyboardType keyboardTypeForFieldType(const std::string& type);
    // Words typed as they are (no capitals) for logins, e-mails, addresses and
    // passwords; sentences otherwise.
    static platform::UITextAutocapitalizationType capitalizationForFieldType(const std::string& type);
    // Whether the type holds a secret shown as bullets.
    static bool isSecretFieldType(const std::string& type);
};

}  // namespace kestrin
