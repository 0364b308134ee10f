#pragma once

namespace platform {

class UIPickerView;

// How many wheels (components) a picker has and how many rows each.
class UIPickerViewDataSource {
public:
    virtual ~UIPickerViewDataSource() = default;
    virtual long numberOfComponentsInPickerView(UIPickerView&) = 0;
    virtual long pickerViewNumberOfRowsInComponent(UIPickerView&, long component) = 0;
};

}  // namespace platform
