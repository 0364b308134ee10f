#pragma once

namespace platform {

class AutocompleteTextField;

// Told when the user accepts the offered completion with the field's button.
class AutocompleteTextFieldDelegate {
public:
    virtual ~AutocompleteTextFieldDelegate() = default;
    virtual void autocompleteTextFieldDidAcceptCompletion(AutocompleteTextField& field) = 0;
};

}  // namespace platform
