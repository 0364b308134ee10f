#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/webkit/NSURLCredential.h"

namespace platform {

// The credentials the web engine answers challenges with. A credential for
// the session lives in memory until the process ends; a permanent one goes to
// the device's keychain (service kKeychainService, account the protection
// space's key) and nowhere else; one with persistence None is not kept.
// Thread-safe.
class NSURLCredentialStorage {
public:
    static constexpr const char* kKeychainService = "com.kestrin.web-credentials";

    static NSURLCredentialStorage& sharedCredentialStorage();

    // Keeps the credential as its persistence says (replacing the one kept for
    // the space). False when the keychain refused a permanent one.
    bool setDefaultCredential(const NSURLCredential& credential, const NSURLProtectionSpace& space);
    // The credential kept for the space: the session's first, then the keychain's.
    std::optional<NSURLCredential> defaultCredentialForProtectionSpace(const NSURLProtectionSpace& space) const;
    // Forgets the space's credential, in memory and in the keychain.
    void removeCredentialForProtectionSpace(const NSURLProtectionSpace& space);
    // Forgets the session's credentials (tests; the keychain is left alone).
    void resetSession();

private:
    mutable Mutex mutex_;
    std::map<std::string, NSURLCredential> session_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace platform
