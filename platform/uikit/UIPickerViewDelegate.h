#pragma once

#include <optional>
#include <string>

namespace platform {

class UIPickerView;

// The titles of a picker's rows and what it tells when the user picks one.
class UIPickerViewDelegate {
public:
    virtual ~UIPickerViewDelegate() = default;
    virtual std::optional<std::string> pickerViewTitleForRowForComponent(UIPickerView&, long, long) {
        return std::nullopt;
    }
    virtual void pickerViewDidSelectRowInComponent(UIPickerView&, long, long) {}
    virtual double pickerViewWidthForComponent(UIPickerView&, long) { return 0; }
    virtual double pickerViewRowHeightForComponent(UIPickerView&, long) { return 32; }
};

}  // namespace platform
