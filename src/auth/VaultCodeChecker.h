#pragma once

#include "auth/LoginCodeChecker.h"

namespace kestrin {

// The check of the main lock screen: the code is right exactly when its
// master key (derived with the main passcode's type) reads the main key file
// (the legacy check while that file awaits its upgrade); the decoy state is
// then off. Otherwise, when `acceptsDecoy`, the decoy code is recognised and
// the decoy state turned on. The check loads no key: the host logs in with the
// code it is told (the door, for the vault of the current decoy state). A
// wrong code changes nothing. A damaged main key file (VaultKeyFileDamage)
// is reported and answers Damaged for any code but the decoy code.
class VaultCodeChecker : public LoginCodeChecker {
public:
    explicit VaultCodeChecker(bool acceptsDecoy = true) : acceptsDecoy_(acceptsDecoy) {}
    Verdict checkCode(const std::string& code) override;
    // Every reading against the main passcode, then every reading against the decoy code.
    Verdict checkCandidates(const std::vector<std::string>& candidates, std::string& matched) override;

private:
    bool isDecoyCode(const std::string& code) const;
    // The first reading that is the decoy code goes to `matched` and turns the
    // decoy state on.
    bool decoyReading(const std::vector<std::string>& candidates, std::string& matched) const;

    bool acceptsDecoy_;
};

}  // namespace kestrin
