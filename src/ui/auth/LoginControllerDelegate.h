#pragma once

#include <string>

namespace kestrin {

// What a login screen tells its host. Every operation has an empty default.
class LoginControllerDelegate {
public:
    virtual ~LoginControllerDelegate() = default;
    // A good code, or the decoy code (mode 0, with the decoy state turned
    // on), was entered; the host logs in with it.
    virtual void userDidAuthenticateWithPassword(const std::string& /*password*/) {}
    // Instead of the above when the screen's check logs the vault in itself:
    // a good code or the decoy code was entered and the vault is open
    // (`opened`), or the code was right but the login refused to open the
    // vault (reported). The host never sees the code.
    virtual void userDidUnlock(bool /*opened*/) {}
    // Mode 4 ended with two equal entries.
    virtual void userDidSetupPassword(const std::string& /*password*/) {}
    virtual void userDidCancelPasswordSetup() {}
    // Mode 3 collected a complete code (unchecked).
    virtual void userDidEnterPassword(const std::string& /*password*/) {}
    // The limit of wrong codes was reached and security questions are
    // defined. Answers whether the host asks them; a host that does not is
    // followed by the lock-out.
    virtual bool askSecurityQuestions() { return false; }
    virtual void loginControllerDidOpen() {}
    virtual void loginControllerDidClose() {}
};

}  // namespace kestrin
