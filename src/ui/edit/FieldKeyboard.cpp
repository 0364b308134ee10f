/*
 * Maps field type names to text input settings by exact, case-sensitive comparison, so a type
 * spelt any other way gets the default keyboard, sentence capitals and no treatment as a secret.
 */
#include "ui/edit/FieldKeyboard.h"

namespace kestrin {

platform::UIKeyboardType FieldKeyboard::keyboardTypeForFieldType(const std::string& type) {
    if (type == "Numeric Password" || type == "Numeric ID") return platform::UIKeyboardType::NumberPad;
    if (type == "Email" || type == "UserName") return platform::UIKeyboardType::EmailAddress;
    if (type == "URL" || type == "Url") return platform::UIKeyboardType::URL;
    if (type == "Phone Number") return platform::UIKeyboardType::PhonePad;
    return platform::UIKeyboardType::Default;
}

platform::UITextAutocapitalizationType FieldKeyboard::capitalizationForFieldType(const std::string& type) {
    // The secret types come in through isSecretFieldType, so "Numeric Password" gets no capitals,
    // while "Numeric ID" falls through to sentences.
    if (type == "Email" || type == "UserName" || type == "URL" || type == "Url" || isSecretFieldType(type))
        return platform::UITextAutocapitalizationType::None;
    return platform::UITextAutocapitalizationType::Sentences;
}

bool FieldKeyboard::isSecretFieldType(const std::string& type) {
    return type == "Password" || type == "Numeric Password";
}

}  // namespace kestrin
