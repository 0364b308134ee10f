#pragma once

#include <string>

namespace platform {

class AutocompleteTextField;

// Where an auto-completing text field gets the rest of what is typed.
class AutocompleteDataSource {
public:
    virtual ~AutocompleteDataSource() = default;
    // The text to show after `prefix` (the field's text); "" for none.
    virtual std::string textFieldCompletionForPrefixIgnoreCase(AutocompleteTextField& field, const std::string& prefix,
                                                               bool ignoreCase) = 0;
};

}  // namespace platform
