#include "ZMExtensions/ZMChainableTextField.h"

#include "platform/dispatch/MainQueueCheck.h"

namespace zm {

ZMChainableTextField::ZMChainableTextField() { initSetup(); }

ZMChainableTextField::ZMChainableTextField(const platform::CGRect& frame) : UITextField(frame) { initSetup(); }

void ZMChainableTextField::initSetup() {
    // The action lives in the field's own list, so it never outlives the field.
    addTarget(nullptr, "editingDidEndOnExit:", [this](platform::UIControl&) { editingDidEndOnExit(); },
              platform::UIControlEventEditingDidEndOnExit);
}

void ZMChainableTextField::editingDidEndOnExit() {
    platform::assertMainQueue();
    if (auto next = nextField()) {
        next->becomeFirstResponder();
        return;
    }
    if (auto d = chainableDelegate()) d->chainableTextFieldDidEndChain(*this);
}

}  // namespace zm
