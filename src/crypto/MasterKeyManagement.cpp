/*
 * Derives master keys from passcodes and keeps the installed one. The derivations are static and
 * touch no member, so the slow PBKDF2 work runs without the lock; the shared state is masterKey_,
 * guarded by mutex_. Loading derives a key and passes it to setMasterKey, masterKey() hands out a
 * shared pointer to the same bytes, and unloading zeroes those bytes before the key factory drops
 * its data keys.
 */
#include "crypto/MasterKeyManagement.h"

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/LegacyKeyText.h"
#include "crypto/PasswordTypes.h"
#include "platform/foundation/MutexLock.h"

namespace kestrin {

namespace {

constexpr int kTriPinIterations = 100;
constexpr int kDefaultIterations = 10000;
constexpr const char* kLegacyTriPinFlag = "tripinFlag";

// Zeroes the key's bytes where they are, so every holder of it sees zeros.
void wipeInPlace(const std::shared_ptr<SecureBytes>& key) {
    // Before the first load and after an unload the pointer is null, so it must be checked before
    // the bytes are touched.
    if (key && !key->empty()) secureZero(key->data(), key->size());
}

}  // namespace

MasterKeyManagement::MasterKeyManagement(std::shared_ptr<DataKeyFactory> dataKeys) : dataKeys_(std::move(dataKeys)) {}

MasterKeyManagement::Key MasterKeyManagement::masterKey() const {
    platform::MutexLock lock(mutex_);
    return masterKey_;
}

void MasterKeyManagement::setMasterKey(SecureBytes key) {
    // Allocating before taking the lock keeps the locked part short, and a failed allocation
    // leaves the old key installed and intact.
    auto next = std::make_shared<SecureBytes>(std::move(key));
    platform::MutexLock lock(mutex_);
    wipeInPlace(masterKey_);
    masterKey_ = std::move(next);
}

int MasterKeyManagement::iterationsNbForPasswordType(const std::optional<std::string>& passwordType) {
    return passwordType && *passwordType == PasswordTypes::kTriPin ? kTriPinIterations : kDefaultIterations;
}

SecureBytes MasterKeyManagement::outPutDataWithSalt(const std::string& salt, int iterationNB,
                                                    const std::string& userPassword) {
    return CryptoHelper().hmaSH1Salt(salt, iterationNB, userPassword);
}

std::optional<SecureBytes> MasterKeyManagement::generateKeyDataWithPassword(
    const std::optional<std::string>& password, const std::optional<std::string>& passwordType) {
    if (!password || password->empty()) return std::nullopt;
    return outPutDataWithSalt(CryptoHelper::getDeviceID(), iterationsNbForPasswordType(passwordType), *password);
}

bool MasterKeyManagement::loadMasterKeyWithUserPassword(const std::optional<std::string>& password) {
    std::optional<SecureBytes> key = generateKeyDataWithPassword(password, PasswordTypes::mainPasswordType());
    // Without a derived key the state stays as it was: a locked vault stays locked and a key
    // already held is kept. The answer is true either way, so it does not tell whether a key was
    // installed.
    if (key) setMasterKey(std::move(*key));
    return true;
}

bool MasterKeyManagement::unloadMasterKeyFromMemory() {
    std::shared_ptr<SecureBytes> previous;
    {
        platform::MutexLock lock(mutex_);
        wipeInPlace(masterKey_);
        previous = std::move(masterKey_);
        masterKey_.reset();
    }
    // Called after mutex_ is released, so the factory's work never runs under this lock.
    if (dataKeys_) dataKeys_->removeDataKeyFromMemory();
    return true;
}

std::optional<SecureBytes> MasterKeyManagement::generateContextMasterKeyWithUserPassword(
    const std::optional<std::string>& password, const std::optional<std::string>& /*passwordType*/,
    std::span<const uint8_t> salt, int iterationNumber) {
    if (!password || password->empty()) return std::nullopt;
    const std::string saltText(salt.begin(), salt.end());
    return CryptoHelper().hmaSH1Salt(saltText, iterationNumber, *password);
}

std::string MasterKeyManagement::DEPRECATED_outPutWithSalt(const std::string& salt, int iterationNB,
                                                           const std::string& userPassword) {
    SecureBytes derived = outPutDataWithSalt(salt, iterationNB, userPassword);
    return legacyKeyText(derived.span());
}

std::string MasterKeyManagement::DEPRECATED_generateKeyWithPassword(const std::optional<std::string>& password) {
    if (!password) return {};
    // The passcode text itself picks the count here: "12tripinFlag" gives 100 and "1234" gives
    // 10000. An empty passcode is still derived, unlike in generateKeyDataWithPassword.
    const int iterations =
        password->find(kLegacyTriPinFlag) != std::string::npos ? kTriPinIterations : kDefaultIterations;
    return DEPRECATED_outPutWithSalt(CryptoHelper::getDeviceID(), iterations, *password);
}

}  // namespace kestrin
