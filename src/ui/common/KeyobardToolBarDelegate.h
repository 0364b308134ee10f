#pragma once

#include <memory>

#include "platform/uikit/UIResponder.h"

namespace kestrin {

// What a keyboard toolbar asks of its owner. The owner moves the focus itself
// and then tells the toolbar which responder is current.
class KeyobardToolBarDelegate {
public:
    virtual ~KeyobardToolBarDelegate() = default;
    // The responder to focus next (Previous or Next was pressed).
    virtual void keyboardToolBarMoveToResponder(const std::shared_ptr<platform::UIResponder>& responder) = 0;
    // Done in creation mode: the form is to be saved.
    virtual void keyboardToolBarSavePressed() = 0;
    // Done outside creation mode: the keyboard is to go away.
    virtual void keyboardToolBarKeyboardDismissPressed() = 0;
};

}  // namespace kestrin
