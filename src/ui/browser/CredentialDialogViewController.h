#pragma once

#include <functional>
#include <memory>

#include "browser/CredentialDialogPresenter.h"
#include "platform/uikit/UITextFieldDelegate.h"
#include "platform/uikit/UIViewController.h"

namespace platform {
class UIButton;
class UILabel;
class UISegmentedControl;
class UITextField;
}  // namespace platform

namespace kestrin {

// The dialog of a server that asks for credentials: "Authentication
// required:", the server, a user name, a password (masked), how long the
// credential is kept ("Don't save", "Temporary", "Permanent"), "Cancel" and
// "OK"; the return key in a field confirms. It shows over the screen and
// answers once. The typed password is never logged. Main thread.
class CredentialDialogViewController : public platform::UIViewController, public platform::UITextFieldDelegate {
public:
    static constexpr const char* kTitle = "Authentication required:";

    CredentialDialogViewController(CredentialDialogRequest request, CredentialDialogPresenter::Answered answered);

    void confirm();
    void cancel();
    // Closes the dialog without answering (its request went away).
    void abandon();

    const std::shared_ptr<platform::UITextField>& userField() const { return user_; }
    const std::shared_ptr<platform::UITextField>& passwordField() const { return password_; }
    const std::shared_ptr<platform::UISegmentedControl>& persistenceSelector() const { return persistence_; }

    void loadView() override;
    void viewDidAppear(bool animated) override;
    bool textFieldShouldReturn(platform::UITextField&) override;
    bool textFieldShouldClear(platform::UITextField&) override { return false; }

private:
    void finish(const CredentialDialogAnswer& answer);

    CredentialDialogRequest request_;
    CredentialDialogPresenter::Answered answered_;
    std::shared_ptr<platform::UITextField> user_;
    std::shared_ptr<platform::UITextField> password_;
    std::shared_ptr<platform::UISegmentedControl> persistence_;
};

}  // namespace kestrin
