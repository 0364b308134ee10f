#pragma once

#include <memory>
#include <optional>
#include <string>

#include "crypto/SecureBytes.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/foundation/Value.h"

namespace kestrin {

// The recorded location and account identity of the app's iCloud container,
// and the legacy iCloud master key that protected device keys in key records
// of the older iCloud layout. Thread-safe.
class iCloudKeyManagement {
public:
    static std::shared_ptr<iCloudKeyManagement> sharedInstance();

    // Records the container's local path (nullopt: iCloud unavailable) and the
    // account's identity token, replacing the earlier values.
    void setICloudPath(const std::optional<std::string>& path, const platform::Value& ubiquityToken);
    std::optional<std::string> iCloudPath() const;
    platform::Value ubiquityToken() const;

    // The derivations hold no state: they need no instance.
    // 100 for "Dad-UveViewController", else 10000.
    static int iterationsNbForPasswordType(const std::string& passwordType);
    // PBKDF2-HMAC-SHA1 of the passcode (up to its first zero character) salted
    // with all 35 bytes of the built-in question key, 32 bytes as legacy key
    // text. The caller wipes the text when done.
    static std::string generateiCloudMasterKeyWithPassword(const std::string& password,
                                                           const std::string& passwordType);
    // The device key of a legacy key record: its "enc_key" decrypted under the
    // legacy iCloud master key of the passcode; nullopt when it is missing,
    // does not decrypt or is not valid UTF-8 (another passcode).
    static std::optional<SecureBytes> iCloudDataKeyFromInfoKey(const platform::Value& record,
                                                               const std::string& password,
                                                               const std::string& passwordType);

private:
    mutable platform::Mutex mutex_;
    std::optional<std::string> path_ KESTRIN_GUARDED_BY(mutex_);
    platform::Value token_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace kestrin
