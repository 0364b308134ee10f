#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "auth/LoginCodeChecker.h"
#include "crypto/SecureBytes.h"
#include "store/VaultKeyFileDamage.h"

namespace kestrin {

// The check of the main lock screen: the code is right exactly when its
// master key (derived with the main passcode's type) reads the main key file
// (the legacy check while that file awaits its upgrade); the decoy state is
// then off. Otherwise, when `acceptsDecoy`, the decoy code is recognised and
// the decoy state turned on. The check loads no key: the host logs in with the
// code it is told (the door, for the vault of the current decoy state). A
// wrong code changes nothing. A damaged main key file (VaultKeyFileDamage)
// is reported and answers Damaged for any code but the decoy code. The key
// file is read once per check, each reading derived once.
class VaultCodeChecker : public LoginCodeChecker {
public:
    // The master key of a code derived with a passcode type; nothing for an empty code.
    using KeyDerivation =
        std::function<std::optional<SecureBytes>(const std::string& code, const std::optional<std::string>& type)>;
    // One read of the key file at a path.
    using KeyFileReader = std::function<VaultKeyFileDamage::Reading(const std::filesystem::path& path)>;

    // The derivation of MasterKeyManagement and a read from disk.
    explicit VaultCodeChecker(bool acceptsDecoy = true);
    VaultCodeChecker(bool acceptsDecoy, KeyDerivation derive, KeyFileReader read);
    Verdict checkCode(const std::string& code) override;
    // Every reading against the main passcode, then every reading against the decoy code.
    Verdict checkCandidates(const std::vector<std::string>& candidates, std::string& matched) override;

protected:
    // The main passcode was entered and the decoy state turned off: `key` is
    // its master key (nothing when it passed the legacy check), `keys` the
    // main key file as read. Answers Good.
    virtual Verdict mainPasscodeEntered(const std::string& code, std::optional<SecureBytes> key,
                                        const VaultKeyFileDamage::Reading& keys);
    // The decoy code was entered and the decoy state turned on: `key` is its
    // master key derived with the main type when the check made it. Answers Decoy.
    virtual Verdict decoyCodeEntered(const std::string& code, std::optional<SecureBytes> key);

    const KeyDerivation& derive() const { return derive_; }
    const KeyFileReader& read() const { return read_; }

private:
    // The first reading whose master key reads the main key file (`stored`),
    // each reading's key going to `keys`; then the legacy check.
    std::optional<std::size_t> mainReading(const std::vector<std::string>& readings,
                                           const platform::Value::Dictionary* stored,
                                           std::vector<std::optional<SecureBytes>>& keys) const;
    std::optional<std::size_t> decoyReading(const std::vector<std::string>& readings) const;
    Verdict decoy(const std::string& code, std::optional<SecureBytes> key);

    bool acceptsDecoy_;
    KeyDerivation derive_;
    KeyFileReader read_;
};

}  // namespace kestrin
