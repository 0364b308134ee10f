#pragma once

#include <functional>
#include <string>

#include "platform/webkit/NSURLCredential.h"

namespace kestrin {

// What the HTTP hook asks the user when a server wants credentials: the
// server, its realm, the values last typed for that request and how long the
// credential would be kept.
struct CredentialDialogRequest {
    std::string host;
    std::string realm;
    std::string user;
    std::string password;
    platform::NSURLCredentialPersistence persistence = platform::NSURLCredentialPersistence::ForSession;
};

// The user's answer: confirmed with the typed values and the chosen
// persistence, or cancelled.
struct CredentialDialogAnswer {
    bool confirmed = false;
    std::string user;
    std::string password;
    platform::NSURLCredentialPersistence persistence = platform::NSURLCredentialPersistence::ForSession;
};

// Shows the credential dialog on the main thread. The screen layer gives the
// app's implementation; the hook calls it for one challenge at a time.
class CredentialDialogPresenter {
public:
    using Answered = std::function<void(const CredentialDialogAnswer&)>;
    virtual ~CredentialDialogPresenter() = default;
    // Shows the dialog; `answered` runs once, on the main thread, when the
    // user confirms or cancels.
    virtual void presentCredentialDialog(const CredentialDialogRequest& request, Answered answered) = 0;
    // Takes the dialog shown away without an answer (its request was cancelled).
    virtual void dismissCredentialDialog() = 0;
};

}  // namespace kestrin
