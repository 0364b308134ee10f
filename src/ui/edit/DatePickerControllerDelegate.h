#pragma once

#include <string>

namespace kestrin {

class DatePickerController;

// Told of each value the user picks on a stand-alone date picker, as a display text.
class DatePickerControllerDelegate {
public:
    virtual ~DatePickerControllerDelegate() = default;
    virtual void dateChangedTo(DatePickerController& picker, const std::string& value) = 0;
};

}  // namespace kestrin
