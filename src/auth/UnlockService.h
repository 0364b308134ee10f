#pragma once

#include "auth/VaultCodeChecker.h"

namespace kestrin {

// The unlock of the lock door in one pass: the check of VaultCodeChecker,
// then the login of the vault it opens and, for the main passcode, the
// Touch ID copy of the passcode stored again (when the device has a reader
// and the switch is on). The master key derived and the key file read by the
// check are the ones the login installs: one derivation and one read of the
// key file per unlock (a key file still in the legacy form goes through the
// login that rewrites it). A right code whose vault cannot be opened (the
// login reported why) answers Refused.
//
// The host is told the verdict, never the code: the service keeps no code
// and logs none; a derived key is wiped when it is not installed. Main thread.
class UnlockService : public VaultCodeChecker {
public:
    using VaultCodeChecker::VaultCodeChecker;
    bool logsIn() const override { return true; }

protected:
    Verdict mainPasscodeEntered(const std::string& code, std::optional<SecureBytes> key,
                                const VaultKeyFileDamage::Reading& keys) override;
    Verdict decoyCodeEntered(const std::string& code, std::optional<SecureBytes> key) override;

private:
    // The login with the key already derived when the key file read is in its
    // current form; otherwise the login that upgrades the file first.
    static bool logIn(const std::string& code, std::optional<SecureBytes> key,
                      const VaultKeyFileDamage::Reading& reading, bool decoy);
};

}  // namespace kestrin
