/*
 * Keeps a decoy code in the user defaults as a salted PBKDF2 result and checks a candidate by
 * deriving it again. The type of the value under kPasswordKey tells its form: a dictionary is the
 * current verifier, plain data an older encrypted code. Both queries convert older forms before
 * they read the entry. One process-wide mutex is taken by the public functions, and the helpers
 * ending in Locked rely on their caller holding it.
 */
#include "crypto/DecoyCodeVerifier.h"

#include <mutex>

#include "crypto/CryptoSettings.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/OpenSSLCipher.h"
#include "crypto/PKCS5_PBKDF2_HMAC_SHA1.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/log/DDLog.h"

namespace kestrin {

namespace {

constexpr const char* kSaltKey = "salt";
constexpr const char* kIterationsKey = "iterations";
constexpr const char* kVerifierKey = "verifier";
// Stored with each new entry, so changing it leaves existing verifiers matching under their own
// count.
constexpr int kIterations = 100000;
// Bounds the work a stored entry can demand and keeps the count within int for the cast in
// matches: 10000000 is far below 2147483647.
constexpr int64_t kMaxIterations = 10000000;
constexpr std::size_t kSaltLength = 16;
// Also the exact size matches demands of a stored verifier; a different value here would make
// every existing entry fail.
constexpr std::size_t kVerifierLength = 32;

// A function-local static is created on first use, even during static initialisation. The mutex is
// not recursive, so code that holds it must not call the public functions.
std::mutex& lock() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<platform::NSUserDefaults> defaults() { return platform::NSUserDefaults::standardUserDefaults(); }

SecureBytes derive(const std::string& code, const platform::Bytes& salt, int iterations) {
    SecureBytes out(kVerifierLength);
    PKCS5_PBKDF2_HMAC_SHA1(code.data(), static_cast<int>(code.size()), salt.data(), static_cast<int>(salt.size()),
                           iterations, static_cast<int>(out.size()), out.data());
    return out;
}

// Writes the verifier of a non-empty code, or removes every form.
void storeLocked(const std::optional<std::string>& code) {
    auto store = defaults();
    // Done before any branch, so the clear text copy goes whether a code is stored, removed or
    // fails to get a salt.
    store->removeObjectForKey(DecoyCodeVerifier::kLegacyClearCodeKey);
    if (!code || code->empty()) {
        store->removeObjectForKey(DecoyCodeVerifier::kPasswordKey);
        store->synchronize();
        return;
    }
    platform::Bytes salt(kSaltLength);
    if (!openssl::randomBytes(salt)) {
        // Without a random salt nothing is stored rather than a weak verifier.
        DDLogError("The decoy code could not be stored: no random source");
        // Drops the previous verifier too; otherwise the old code would go on matching after a
        // failed change.
        store->removeObjectForKey(DecoyCodeVerifier::kPasswordKey);
        store->synchronize();
        return;
    }
    SecureBytes verifier = derive(*code, salt, kIterations);
    platform::Value entry;
    entry.set(kSaltKey, platform::Value(salt));
    entry.set(kIterationsKey, platform::Value(kIterations));
    entry.set(kVerifierKey, platform::Value(platform::Bytes(verifier.data(), verifier.data() + verifier.size())));
    store->setObject(entry, DecoyCodeVerifier::kPasswordKey);
    store->synchronize();
}

// The code kept by an earlier version, when one is.
std::optional<std::string> legacyCode() {
    auto store = defaults();
    // The clear form wins when both old forms exist; an empty one falls through to the encrypted
    // form.
    if (auto clear = store->stringForKey(DecoyCodeVerifier::kLegacyClearCodeKey); clear && !clear->empty())
        return clear;
    const platform::Value stored = store->objectForKey(DecoyCodeVerifier::kPasswordKey);
    const platform::Bytes* data = stored.data();
    if (!data) return std::nullopt;
    platform::Bytes copy = *data;
    SecureBytes key = CryptoSettings::decoyCodeKey();
    if (!Crypto::decryptWithBinaryKey(copy, key.span()) || !DataKeyFactory::isDataConsistent(copy) || copy.empty()) {
        Encryption::wipeMemory(copy);
        return std::nullopt;
    }
    std::string code(copy.begin(), copy.end());
    Encryption::wipeMemory(copy);
    return code;
}

// Replaces a form of an earlier version by the verifier (an unreadable one
// by nothing, since it could never match).
void migrateLocked() {
    auto store = defaults();
    const bool clearForm = store->hasStoredValue(DecoyCodeVerifier::kLegacyClearCodeKey);
    const bool encryptedForm = store->objectForKey(DecoyCodeVerifier::kPasswordKey).data() != nullptr;
    // After a conversion kPasswordKey holds a dictionary, so data() is null and later calls end
    // here.
    if (!clearForm && !encryptedForm) return;
    std::optional<std::string> code = legacyCode();
    if (code) {
        storeLocked(code);
        // storeLocked only borrows the code, so the clear copy is wiped here once the verifier is
        // derived.
        secureZero(code->data(), code->size());
    } else if (encryptedForm) {
        storeLocked(std::nullopt);
    } else {
        // Only a clear entry without a usable code gets here. kPasswordKey is left alone, as it
        // may hold a current verifier.
        store->removeObjectForKey(DecoyCodeVerifier::kLegacyClearCodeKey);
        store->synchronize();
    }
}

}  // namespace

void DecoyCodeVerifier::setCode(const std::optional<std::string>& code) {
    std::lock_guard<std::mutex> guard(lock());
    storeLocked(code);
}

bool DecoyCodeVerifier::hasCode() {
    std::lock_guard<std::mutex> guard(lock());
    // Converting first means an old code that can still be read counts as set, and an unreadable
    // one as none.
    migrateLocked();
    return defaults()->objectForKey(kPasswordKey).dictionary() != nullptr;
}

bool DecoyCodeVerifier::matches(const std::optional<std::string>& code) {
    if (!code || code->empty()) return false;
    std::lock_guard<std::mutex> guard(lock());
    migrateLocked();
    const platform::Value entry = defaults()->objectForKey(kPasswordKey);
    if (!entry.dictionary()) return false;
    const platform::Bytes* salt = entry[kSaltKey].data();
    const platform::Bytes* verifier = entry[kVerifierKey].data();
    const std::optional<int64_t> iterations = entry[kIterationsKey].integer();
    // A missing field, a wrong type or a count outside 1 to 10000000 means no match, checked
    // before any derivation is paid for.
    if (!salt || salt->empty() || !verifier || verifier->size() != kVerifierLength || !iterations ||
        *iterations < 1 || *iterations > kMaxIterations)
        return false;
    // Uses the salt and count of the entry, not the current constants: an entry made with 50000
    // rounds is checked with 50000.
    return derive(*code, *salt, static_cast<int>(*iterations)) == SecureBytes(std::span<const uint8_t>(*verifier));
}

}  // namespace kestrin
