/*
 * Finds the topmost view controller of the key window and presents the dialog on it. The dialog is
 * remembered through a weak pointer alone, so this object never prolongs its life.
 */
#include "ui/browser/CredentialDialogOnTopScreen.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "ui/browser/CredentialDialogViewController.h"

namespace kestrin {

void CredentialDialogOnTopScreen::presentCredentialDialog(const CredentialDialogRequest& request, Answered answered) {
    auto window = platform::UIApplication::sharedApplication()->keyWindow();
    auto top = window ? window->rootViewController() : nullptr;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    if (!top) {
        // Nobody to ask: the challenge is cancelled.
        answered({});
        return;
    }
    auto dialog = std::make_shared<CredentialDialogViewController>(request, std::move(answered));
    current_ = dialog;
    top->presentViewController(dialog, true);
}

void CredentialDialogOnTopScreen::dismissCredentialDialog() {
    // abandon() drops the callback before it closes, so a dismissal from here sends no answer.
    if (auto dialog = current_.lock()) dialog->abandon();
    current_.reset();
}

}  // namespace kestrin
