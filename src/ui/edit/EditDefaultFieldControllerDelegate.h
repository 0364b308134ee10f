#pragma once

namespace kestrin {

class EditDefaultFieldController;

// Applies a field editor's values when its Save is touched, and closes it.
class EditDefaultFieldControllerDelegate {
public:
    virtual ~EditDefaultFieldControllerDelegate() = default;
    virtual void editDefaultFieldControllerFinished(EditDefaultFieldController& editor) = 0;
};

}  // namespace kestrin
