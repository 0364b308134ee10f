#pragma once

#include <memory>

#include "browser/CredentialDialogPresenter.h"

namespace kestrin {

class CredentialDialogViewController;

// Shows the credential dialog over the top screen of the key window, one at
// a time. Main thread.
class CredentialDialogOnTopScreen : public CredentialDialogPresenter {
public:
    void presentCredentialDialog(const CredentialDialogRequest& request, Answered answered) override;
    void dismissCredentialDialog() override;

    // The dialog shown, if any (tests).
    std::shared_ptr<CredentialDialogViewController> currentDialog() const { return current_.lock(); }

private:
    std::weak_ptr<CredentialDialogViewController> current_;
};

}  // namespace kestrin
