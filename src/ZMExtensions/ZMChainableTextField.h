#pragma once

#include <memory>

#include "ZMExtensions/ZMChainableTextFieldDelegate.h"
#include "platform/uikit/UITextField.h"

namespace zm {

// A text field of a form: the return key moves the focus to `nextField`, or,
// in the last field of the chain, tells `chainableDelegate`. Both links are
// weak, so fields chained in a circle and a delegate that owns its fields make
// no cycle. Main thread only.
class ZMChainableTextField : public platform::UITextField {
public:
    ZMChainableTextField();
    explicit ZMChainableTextField(const platform::CGRect& frame);

    std::shared_ptr<ZMChainableTextField> nextField() const { return nextField_.lock(); }
    void setNextField(const std::shared_ptr<ZMChainableTextField>& field) { nextField_ = field; }
    std::shared_ptr<ZMChainableTextFieldDelegate> chainableDelegate() const { return delegate_.lock(); }
    void setChainableDelegate(const std::shared_ptr<ZMChainableTextFieldDelegate>& d) { delegate_ = d; }

    // The action of the return key: the next field (when alive) becomes first
    // responder; otherwise the delegate (when alive) hears of the chain's end.
    virtual void editingDidEndOnExit();

private:
    // Registers the field for its own return-key event.
    void initSetup();

    std::weak_ptr<ZMChainableTextField> nextField_;
    std::weak_ptr<ZMChainableTextFieldDelegate> delegate_;
};

}  // namespace zm
