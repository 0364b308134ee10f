/*
 * Keeps a container path and an identity token as a pair under one mutex, and apart from that
 * turns a passcode into the key that opens an old key record. The setter replaces both values
 * under one lock, but each getter locks for itself, so a path and a token read one after the other
 * may come from different settings. The key functions use none of this state: the passcode gives a
 * master key text, which decrypts a copy of the record's bytes.
 */
#include "crypto/iCloudKeyManagement.h"

#include "crypto/CryptoSettings.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/LegacyKeyText.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/PKCS5_PBKDF2_HMAC_SHA1.h"
#include "crypto/PasswordTypes.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/Singleton.h"

namespace kestrin {

std::shared_ptr<iCloudKeyManagement> iCloudKeyManagement::sharedInstance() {
    // Lives as long as the process.
    static platform::Singleton<iCloudKeyManagement> shared;
    return shared.get();
}

void iCloudKeyManagement::setICloudPath(const std::optional<std::string>& path, const platform::Value& ubiquityToken) {
    platform::MutexLock lock(mutex_);
    path_ = path;
    token_ = ubiquityToken;
}

std::optional<std::string> iCloudKeyManagement::iCloudPath() const {
    platform::MutexLock lock(mutex_);
    return path_;
}

platform::Value iCloudKeyManagement::ubiquityToken() const {
    platform::MutexLock lock(mutex_);
    return token_;
}

int iCloudKeyManagement::iterationsNbForPasswordType(const std::string& passwordType) {
    return passwordType == PasswordTypes::kTriPin ? 100 : 10000;
}

std::string iCloudKeyManagement::generateiCloudMasterKeyWithPassword(const std::string& password,
                                                                     const std::string& passwordType) {
    const std::string salt = CryptoSettings::securityQuestionKey();
    SecureBytes derived(32);
    // The -1 has the password measured as a C string. Passing its real size would give another key
    // for a passcode with a zero character inside, and its old record would no longer open.
    kestrin::PKCS5_PBKDF2_HMAC_SHA1(password.c_str(), -1, reinterpret_cast<const unsigned char*>(salt.data()),
                                    static_cast<int>(salt.size()), iterationsNbForPasswordType(passwordType), 32,
                                    derived.data());
    return legacyKeyText(derived);
}

std::optional<SecureBytes> iCloudKeyManagement::iCloudDataKeyFromInfoKey(const platform::Value& record,
                                                                         const std::string& password,
                                                                         const std::string& passwordType) {
    const platform::Bytes* encrypted = record["enc_key"].data();
    if (!encrypted) return std::nullopt;
    std::string masterKey = generateiCloudMasterKeyWithPassword(password, passwordType);
    // Decryption works in place, so it gets a copy and the caller's record stays as it was.
    platform::Bytes copy = *encrypted;
    bool decrypted = Crypto::DEPRECATED_decryptWithKey(copy, masterKey);
    // Wiped before the result is looked at, so that the failing paths leave no master key behind
    // either.
    secureZero(masterKey.data(), masterKey.size());
    if (!decrypted) return std::nullopt;
    if (!DataKeyFactory::isDataConsistent(copy)) {
        Encryption::wipeMemory(copy);
        return std::nullopt;
    }
    return SecureBytes::adopt(std::move(copy));
}

}  // namespace kestrin
