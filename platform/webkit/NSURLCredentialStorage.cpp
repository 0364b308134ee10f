/*
 * Keeps credentials in two places, an in-memory map and the keychain, both under the text of
 * NSURLProtectionSpace::key. Saving picks the place by persistence, and lookup asks the map before
 * the keychain. The mutex guards the map; encode and decode translate permanent credentials to and
 * from the bytes of a keychain item, and those bytes are wiped after use.
 */
#include "platform/webkit/NSURLCredentialStorage.h"

#include <cstdint>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/MutexLock.h"
#include "platform/security/Keychain.h"

namespace platform {

// authenticationMethod is not part of the key, so spaces that differ only in it share one
// credential.
std::string NSURLProtectionSpace::key() const {
    return protocol + "://" + host + ":" + std::to_string(port) + " " + realm;
}

namespace {

// The keychain item holds the user name's length (4 bytes, big-endian), the
// user name and the password, so that either may hold any byte.
Bytes encode(const NSURLCredential& credential) {
    // User "bob" with password "pw" gives 9 bytes: 0, 0, 0, 3, then "bob", then "pw".
    Bytes data;
    const auto n = static_cast<std::uint32_t>(credential.user.size());
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<std::uint8_t>((n >> shift) & 0xff));
    data.insert(data.end(), credential.user.begin(), credential.user.end());
    data.insert(data.end(), credential.password.begin(), credential.password.end());
    return data;
}

std::optional<NSURLCredential> decode(const Bytes& data) {
    if (data.size() < 4) return std::nullopt;
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n = (n << 8) | data[i];
    // The size check above keeps this subtraction from wrapping. For the 9 bytes of "bob" and
    // "pw", n is 3 and 5 bytes remain; the 2 after the name are the password.
    if (n > data.size() - 4) return std::nullopt;
    NSURLCredential credential;
    credential.user.assign(data.begin() + 4, data.begin() + 4 + n);
    credential.password.assign(data.begin() + 4 + n, data.end());
    credential.persistence = NSURLCredentialPersistence::Permanent;
    return credential;
}

void wipe(Bytes& data) {
    // Writing through a volatile pointer keeps the compiler from dropping stores to a buffer that
    // is not read again.
    volatile std::uint8_t* p = data.data();
    for (std::size_t i = 0; i < data.size(); ++i) p[i] = 0;
}

}  // namespace

NSURLCredentialStorage& NSURLCredentialStorage::sharedCredentialStorage() {
    static NSURLCredentialStorage storage;
    return storage;
}

bool NSURLCredentialStorage::setDefaultCredential(const NSURLCredential& credential, const NSURLProtectionSpace& space) {
    const std::string key = space.key();
    MutexLock lock(mutex_);
    switch (credential.persistence) {
    // Nothing is stored, and a credential already kept for the space stays.
    case NSURLCredentialPersistence::None: return true;
    case NSURLCredentialPersistence::ForSession: session_[key] = credential; return true;
    case NSURLCredentialPersistence::Permanent: {
        // Lookup asks the session first, so an older session credential left here would hide the
        // permanent one.
        session_.erase(key);
        KeychainItem item;
        item.service = kKeychainService;
        item.account = key;
        item.data = encode(credential);
        const bool stored = Keychain::addOrReplace(item) == errSecSuccess;
        wipe(item.data);
        return stored;
    }
    }
    return false;
}

std::optional<NSURLCredential> NSURLCredentialStorage::defaultCredentialForProtectionSpace(
    const NSURLProtectionSpace& space) const {
    const std::string key = space.key();
    {
        MutexLock lock(mutex_);
        if (auto found = session_.find(key); found != session_.end()) return found->second;
    }
    // Reached only when the session has none, with the mutex already released, so other threads do
    // not wait for the keychain read.
    KeychainQuery query;
    query.service = kKeychainService;
    query.account = key;
    KeychainItem item;
    if (Keychain::SecItemCopyMatching(query, &item) != errSecSuccess) return std::nullopt;
    auto credential = decode(item.data);
    // decode has copied what it needs, so the raw bytes are wiped whether or not it succeeded.
    wipe(item.data);
    return credential;
}

void NSURLCredentialStorage::removeCredentialForProtectionSpace(const NSURLProtectionSpace& space) {
    const std::string key = space.key();
    {
        MutexLock lock(mutex_);
        session_.erase(key);
    }
    // Clearing memory alone would let the next lookup find the keychain's copy.
    KeychainQuery query;
    query.service = kKeychainService;
    query.account = key;
    Keychain::SecItemDelete(query);
}

void NSURLCredentialStorage::resetSession() {
    MutexLock lock(mutex_);
    session_.clear();
}

}  // namespace platform
