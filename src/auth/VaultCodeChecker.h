#pragma once

#include "auth/LoginCodeChecker.h"

namespace kestrin {

// The check of the main lock screen, which is also the login: the code is
// right exactly when its master key opens the main key file, and then the
// vault is unlocked at once (keys loaded, decoy state off), so the key is
// derived once per try. Otherwise, when `acceptsDecoy`, the decoy code opens
// the decoy vault (decoy state on). A wrong code changes nothing.
class VaultCodeChecker : public LoginCodeChecker {
public:
    explicit VaultCodeChecker(bool acceptsDecoy = true) : acceptsDecoy_(acceptsDecoy) {}
    Verdict checkCode(const std::string& code) override;

private:
    bool acceptsDecoy_;
};

}  // namespace kestrin
