#pragma once

#include <string>

namespace kestrin {

// What the login prompt tells the one who asked for the main passcode.
class LoginPromptViewControllerDelegate {
public:
    virtual ~LoginPromptViewControllerDelegate() = default;
    // The main passcode, typed or recovered through the security questions.
    virtual void userDidAuthenticateToLoginPromptWithPassword(const std::string& password) = 0;
    // The prompt's Cancel.
    virtual void userDidCancelLoginPrompt() {}
};

}  // namespace kestrin
