#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "crypto/SecureBytes.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace kestrin {

// Turns a passcode into the master key that opens the key file, and holds
// that key while the vault is unlocked. Derivation: PBKDF2-HMAC-SHA1 of the
// passcode salted with the device identifier, 32 bytes, with 100 iterations
// for the TriPin type and 10000 for every other type. Thread-safe.
class DataKeyFactory;

class MasterKeyManagement {
public:
    using Key = std::shared_ptr<const SecureBytes>;

    // A master key holder whose unload also drops the keys of `dataKeys`.
    explicit MasterKeyManagement(std::shared_ptr<DataKeyFactory> dataKeys);
    MasterKeyManagement(const MasterKeyManagement&) = delete;
    MasterKeyManagement& operator=(const MasterKeyManagement&) = delete;

    // The master key of the unlocked vault; null while locked. Unloading
    // overwrites these very bytes with zeros, so a holder of the answer sees
    // zeros once the vault locks and can never use a stale key.
    Key masterKey() const;
    // Installs a derived key; a key held before is overwritten with zeros first.
    void setMasterKey(SecureBytes key);

    // The derivations hold no state: they need no instance.
    // 100 for "Dad-UveViewController", otherwise (any other type or none) 10000.
    static int iterationsNbForPasswordType(const std::optional<std::string>& passwordType);
    // 32 bytes of PBKDF2-HMAC-SHA1 with the conventions of CryptoHelper::hmaSH1Salt.
    static SecureBytes outPutDataWithSalt(const std::string& salt, int iterationNB, const std::string& userPassword);
    // The master key of a passcode of the given type, salted with the device
    // identifier; nothing for a missing or empty passcode.
    static std::optional<SecureBytes> generateKeyDataWithPassword(const std::optional<std::string>& password,
                                                                  const std::optional<std::string>& passwordType);
    // Installs the master key of the passcode derived with the main passcode's
    // type; a missing passcode leaves the vault locked. Answers YES.
    bool loadMasterKeyWithUserPassword(const std::optional<std::string>& password);
    // Overwrites the master key with zeros and drops it, and drops the data
    // keys from memory. Answers YES.
    bool unloadMasterKeyFromMemory();

    // The master key of one store (or of a per-device key record): the salt
    // bytes read as text salt the passcode with the given iteration count; the
    // passcode type plays no part. Nothing for a missing or empty passcode.
    static std::optional<SecureBytes> generateContextMasterKeyWithUserPassword(
        const std::optional<std::string>& password, const std::optional<std::string>& passwordType,
        std::span<const uint8_t> salt, int iterationNumber);

    // Legacy text master keys (key files made before the current form): the
    // derived bytes as legacy key text. The caller wipes the text when done.
    static std::string DEPRECATED_outPutWithSalt(const std::string& salt, int iterationNB,
                                                 const std::string& userPassword);
    // The empty text for a missing passcode; otherwise salted with the device
    // identifier, 100 iterations when the passcode contains "tripinFlag", else 10000.
    static std::string DEPRECATED_generateKeyWithPassword(const std::optional<std::string>& password);

private:
    const std::shared_ptr<DataKeyFactory> dataKeys_;
    mutable platform::Mutex mutex_;
    std::shared_ptr<SecureBytes> masterKey_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace kestrin
