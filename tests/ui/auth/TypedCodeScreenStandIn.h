#pragma once

#include <memory>
#include <string>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/uikit/UITextField.h"
#include "ui/auth/LoginController.h"

namespace kestrin::test {

// A login screen of another type (pattern, long password) for the set-up
// flows while those screens are built elsewhere: the code is typed into a
// field and sent with return, twice in mode 4, once in the checking modes.
class TypedCodeScreenStandIn : public LoginController {
public:
    void viewDidLoad() override {
        field_ = std::make_shared<platform::UITextField>(platform::CGRectMake(20, 120, 280, 32));
        field_->setSecureTextEntry(true);
        view()->addSubview(field_);
        std::weak_ptr<TypedCodeScreenStandIn> weak = sharedAs<TypedCodeScreenStandIn>();
        field_->addTarget(nullptr, "entered", [weak](platform::UIControl&) {
            if (auto self = weak.lock()) self->entered();
        }, platform::UIControlEventEditingDidEndOnExit);
        LoginController::viewDidLoad();
        focusSoon();
    }

private:
    // The return key ends editing after its action: the field takes the focus back then.
    void focusSoon() {
        std::weak_ptr<TypedCodeScreenStandIn> weak = sharedAs<TypedCodeScreenStandIn>();
        platform::DispatchQueue::main()->async([weak] {
            if (auto self = weak.lock()) self->field_->becomeFirstResponder();
        });
    }
    void entered() {
        codeBeingEntered() = field_->text();
        field_->setText("");
        focusSoon();
        if (mode() != Setup) return passwordWasCompletelyEntered();
        if (!isConfirmation()) return setIsConfirmation(true);
        passwordWasConfirmed();
    }
    std::shared_ptr<platform::UITextField> field_;
};

}  // namespace kestrin::test
