#pragma once

#include <cstdint>

namespace kestrin {

class ColorPickerViewController;

// Told when the user picks a colour theme in the picker.
class ColorPickerViewControllerDelegate {
public:
    virtual ~ColorPickerViewControllerDelegate() = default;
    virtual void colorPickerDidSelectColor(ColorPickerViewController&, int32_t) {}
};

}  // namespace kestrin
