#pragma once

#include <string>

namespace kestrin {

class ValuePickerController;

// Told of each value the user picks on a value picker.
class ValuePickerControllerDelegate {
public:
    virtual ~ValuePickerControllerDelegate() = default;
    virtual void valueChangedTo(ValuePickerController& picker, const std::string& value) = 0;
};

}  // namespace kestrin
