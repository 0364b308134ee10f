#pragma once

#include <memory>

namespace kestrin {

class ContextObject;
class ContextPickerController;

// Told which store the user tapped in the store picker.
class ContextPickerControllerDelegate {
public:
    virtual ~ContextPickerControllerDelegate() = default;
    virtual void ContextPickerControllerDidSelectContext(ContextPickerController& picker,
                                                         const std::shared_ptr<ContextObject>& context) = 0;
};

}  // namespace kestrin
