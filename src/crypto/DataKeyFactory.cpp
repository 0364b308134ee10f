/*
 * Holds the unlocked data keys, one per device, and reads, writes and merges the key files that
 * store them encrypted under a master key. Loading replaces the whole in-memory set with an
 * immutable shared map, so readers work on a snapshot without holding a lock. Ciphers for short
 * values are built on first use from that map and dropped whenever the set is replaced. Where both
 * mutexes are needed, preparedMutex_ is taken before mutex_. File operations decrypt to a KeyMap,
 * change it and encrypt it again through saveDataKeys; they leave the in-memory set alone.
 */
#include "crypto/DataKeyFactory.h"

#include <fmt/format.h>

#include "crypto/ChunkedCipher.h"
#include "crypto/CryptoHelper.h"
#include "crypto/CryptoSettings.h"
#include "crypto/DataKeyManagement.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/NSError+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/OpenSSLCipher.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/MutexLock.h"
#include "platform/log/DDLog.h"

namespace kestrin {

namespace {

constexpr std::size_t kDataKeyLength = 32;
constexpr uint8_t kFirstPrintable = 0x21;  // "!"
constexpr uint8_t kPrintableCount = 94;    // "!" .. "~"

// Continuation bytes have the form 10xxxxxx, that is 0x80 to 0xBF.
bool isUTF8Continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// A copy of an encrypted value, decrypted under `key`, kept only when valid UTF-8.
std::optional<SecureBytes> decryptKey(const platform::Bytes& encrypted, std::span<const uint8_t> key) {
    platform::Bytes copy = encrypted;
    if (!Crypto::decryptWithBinaryKey(copy, key)) return std::nullopt;
    // Second line of defence against a wrong key: bytes that get through decryption but are not
    // text are taken as a failure. Keys from generateRandomKey are printable ASCII and so pass.
    if (!DataKeyFactory::isDataConsistent(copy)) {
        Encryption::wipeMemory(copy);
        return std::nullopt;
    }
    return SecureBytes::adopt(std::move(copy));
}

std::optional<platform::Bytes> encryptKey(const SecureBytes& clear, std::span<const uint8_t> key) {
    platform::Bytes copy;
    // One spare block lets the cipher add up to that much in place without a reallocation, which
    // would leave the clear key behind in freed memory.
    copy.reserve(clear.size() + OpenSSLCipher::kBlockSize);
    copy.assign(clear.data(), clear.data() + clear.size());
    if (!Crypto::encryptWithBinaryKey(copy, key)) {
        Encryption::wipeMemory(copy);
        return std::nullopt;
    }
    return copy;
}

}  // namespace

DataKeyFactory::DataKeyFactory(std::filesystem::path mainKeyFile) : mainKeyFile_(std::move(mainKeyFile)) {}

std::filesystem::path DataKeyFactory::keyFilePath() const {
    // An empty path chosen at construction stands for the default location, which is worked out
    // anew on each call.
    return mainKeyFile_.empty() ? mainKeyFilePath() : mainKeyFile_;
}

DataKeyFactory::Keys DataKeyFactory::availableKeys() const {
    platform::MutexLock lock(mutex_);
    // Copies the shared pointer, not the keys. The caller's map stays alive and unchanged even if
    // another thread replaces the set a moment later.
    return availableKeys_;
}

void DataKeyFactory::setAvailableKeys(Keys keys) {
    // Both holders are declared outside the block so that they outlive the locks taken inside it.
    Keys previous;
    std::map<std::string, std::unique_ptr<OpenSSLCipher>> prepared;
    {
        // Both locks, in this order everywhere: no decryption can prepare a
        // cipher from the old keys once the new ones are in.
        platform::MutexLock preparedLock(preparedMutex_);
        platform::MutexLock lock(mutex_);
        previous = std::move(availableKeys_);
        availableKeys_ = std::move(keys);
        prepared.swap(preparedDecryptors_);
    }
    // `previous` and the prepared ciphers are released here, outside the
    // locks; the keys wipe themselves and the library wipes its key schedules.
}

// Chooses between two routes. Long values and the configuration device fetch the key and use the
// general cipher; short values reuse a prepared one, which saves setting up the key each time.
// Returns false when the set is locked, the device is unknown or decryption fails.
bool DataKeyFactory::decryptWithDataKeyForDevice(platform::Bytes& data, const std::string& deviceID) const {
    // The configuration key is not kept prepared: it is the one key that does
    // not come from the unlocked set.
    if (deviceID == kConfigurationDeviceID || data.size() > chunked::kShortLimit) {
        std::optional<SecureBytes> key = getDataKeyForDevice(deviceID);
        return key && Crypto::decryptWithBinaryKey(data, key->span());
    }
    // Held until decryption ends, not just for the lookup: the cipher object is shared between
    // callers, and setAvailableKeys could otherwise destroy it while it is in use.
    platform::MutexLock preparedLock(preparedMutex_);
    OpenSSLCipher* cipher = preparedDecryptor(deviceID);
    return cipher && chunked::decryptShortPrepared(data, *cipher);
}

bool DataKeyFactory::decryptTextWithDataKeyForDevice(std::span<const uint8_t> data, const std::string& deviceID,
                                                     std::string& text) const {
    if (deviceID == kConfigurationDeviceID || data.size() > chunked::kShortLimit) {
        // The general route decrypts in place, so it needs a writable copy. On this route text is
        // changed only on success, and the copy is wiped either way.
        platform::Bytes buffer(data.begin(), data.end());
        const bool ok = decryptWithDataKeyForDevice(buffer, deviceID);
        if (ok) text.assign(buffer.begin(), buffer.end());
        Encryption::wipeMemory(buffer);
        return ok;
    }
    platform::MutexLock preparedLock(preparedMutex_);
    OpenSSLCipher* cipher = preparedDecryptor(deviceID);
    return cipher && chunked::decryptShortPreparedInto(data, text, *cipher);
}

// Deciphers whole blocks into memory the caller provides, which must have room for sealed.size()
// bytes. Success requires as many bytes out as in, so a cipher that held back a block counts as a
// failure. The configuration device is refused because no cipher is prepared for it.
bool DataKeyFactory::decipherBlocksWithDataKeyForDevice(std::span<const uint8_t> sealed, const std::string& deviceID,
                                                        uint8_t* blocks) const {
    if (deviceID == kConfigurationDeviceID || sealed.size() % OpenSSLCipher::kBlockSize != 0) return false;
    platform::MutexLock preparedLock(preparedMutex_);
    OpenSSLCipher* cipher = preparedDecryptor(deviceID);
    std::size_t produced = 0;
    return cipher && cipher->process(sealed.data(), sealed.size(), blocks, &produced) && produced == sealed.size();
}

// Finds or builds the cipher for a device. The pointer belongs to the cache and is valid only
// while the caller keeps holding preparedMutex_, since setAvailableKeys empties the cache under
// that lock.
OpenSSLCipher* DataKeyFactory::preparedDecryptor(const std::string& deviceID) const {
    preparedMutex_.assertHeld();
    auto found = preparedDecryptors_.find(deviceID);
    if (found != preparedDecryptors_.end()) return found->second.get();
    Keys keys;
    {
        // Taken while preparedMutex_ is held, the same order as in setAvailableKeys; the reverse
        // order could deadlock. It is released before the key setup, which works on the snapshot.
        platform::MutexLock lock(mutex_);
        keys = availableKeys_;
    }
    if (!keys) return nullptr;
    auto key = keys->find(deviceID);
    // A miss is not remembered, so a key added later by addDataKey is found on the next call.
    if (key == keys->end()) return nullptr;
    SecureBytes formed(OpenSSLCipher::kKeySize);
    Crypto::formatDataKey(key->second.span(), std::span<uint8_t, 32>(formed.data(), 32));
    auto cipher = std::make_unique<OpenSSLCipher>();
    // A cipher that fails to initialise is discarded rather than cached, so the next call tries
    // again.
    if (!cipher->initBlocks(CipherOperation::Decrypt, std::span<const uint8_t, 32>(formed.data(), 32))) return nullptr;
    return preparedDecryptors_.emplace(deviceID, std::move(cipher)).first->second.get();
}

// Draws 32 characters from "!" to "~" by rejection. Bytes from 188 up are skipped, because keeping
// them would make the first characters of the range more likely. About 47 of 64 random bytes are
// usable on average, so one pool is usually enough. There is no weaker fallback source: the loop
// goes on until the library delivers.
SecureBytes DataKeyFactory::generateRandomKey() const {
    SecureBytes key(kDataKeyLength);
    uint8_t pool[64];
    std::size_t filled = 0;
    while (filled < kDataKeyLength) {
        if (!openssl::randomBytes(pool)) continue;  // not seeded yet: try again
        for (uint8_t b : pool) {
            // Rejection keeps the draw uniform: 188 = 2 x 94 accepted values.
            if (b >= 2 * kPrintableCount) continue;
            // For example, 100 % 94 is 6, giving 0x27; the highest accepted byte, 187, gives 93
            // and so 0x7E.
            key.data()[filled++] = static_cast<uint8_t>(kFirstPrintable + b % kPrintableCount);
            // Leaves the pool early; going on would write past the end of the key.
            if (filled == kDataKeyLength) break;
        }
    }
    // The accepted bytes in the pool determine the key, so they are wiped as well.
    secureZero(pool, sizeof pool);
    return key;
}

// The configuration key is available even while the set is locked. Other devices get a copy of
// their key, or nullopt when the set is locked or does not know them.
std::optional<SecureBytes> DataKeyFactory::getDataKeyForDevice(const std::string& deviceID) const {
    if (deviceID == kConfigurationDeviceID) return CryptoSettings::configurationKey();
    Keys keys = availableKeys();
    if (!keys) return std::nullopt;
    auto found = keys->find(deviceID);
    if (found == keys->end()) return std::nullopt;
    return found->second;
}

bool DataKeyFactory::hasDataKeyForDevice(const std::string& deviceID) const {
    if (deviceID == kConfigurationDeviceID) return true;
    Keys keys = availableKeys();
    return keys && keys->count(deviceID) > 0;
}

// The two kinds of "nothing" differ: an empty map means there was no dictionary to read, nullopt
// that the master key was empty or a stored key could not be decrypted. mergeDataKeyAtPath relies
// on this to decide whether it may write.
std::optional<DataKeyFactory::KeyMap> DataKeyFactory::getDataKeysFromFileAtPath(const std::filesystem::path& path,
                                                                                std::span<const uint8_t> masterKey) {
    if (masterKey.empty()) {
        DDLogError("Error : DataKey cannot be loaded. User is not authentificated");
        return std::nullopt;
    }
    std::optional<platform::Value::Dictionary> stored = KeyFile::readDictionary(path);
    if (!stored) return KeyMap{};
    return getDataKeysFromDictionary(*stored, masterKey);
}

// All or nothing: one key that cannot be decrypted rejects the whole dictionary, so a caller
// cannot save back a set with a device left out. Entries that are neither bytes nor text are
// passed over.
std::optional<DataKeyFactory::KeyMap> DataKeyFactory::getDataKeysFromDictionary(
    const platform::Value::Dictionary& stored, std::span<const uint8_t> masterKey) {
    if (masterKey.empty()) return std::nullopt;
    KeyMap keys;
    for (const auto& [deviceID, value] : stored) {
        if (const platform::Bytes* data = value.data()) {
            std::optional<SecureBytes> key = decryptKey(*data, masterKey);
            if (!key) return std::nullopt;
            keys.emplace(deviceID, std::move(*key));
        } else if (const std::string* text = value.string()) {
            // Older files hold the key as Base64 text of its encrypted text.
            std::optional<std::string> clear = CryptoHelper().decryptString(*text, masterKey);
            if (!clear || clear->empty()) return std::nullopt;
            keys.emplace(deviceID, SecureBytes::fromString(*clear));
            // SecureBytes now has its own copy, so the plain string is cleared.
            secureZero(clear->data(), clear->size());
        }
    }
    return keys;
}

// Replaces the set in memory whatever the outcome, so a failed load also drops the keys held
// before. An unreadable file leaves a null set, an empty one an empty map; both return false, but
// addDataKey can still add to the empty map.
bool DataKeyFactory::loadDataKeyAtPath(const std::filesystem::path& path, std::span<const uint8_t> masterKey) {
    std::optional<KeyMap> keys = getDataKeysFromFileAtPath(path, masterKey);
    // Must be worked out before the next line, which moves the map away.
    bool loaded = keys && !keys->empty();
    setAvailableKeys(keys ? std::make_shared<const KeyMap>(std::move(*keys)) : nullptr);
    if (!loaded) DDLogError("Error : DataKey cannot be loaded. User's authentification hasn't been done");
    return loaded;
}

void DataKeyFactory::removeDataKeyFromMemory() { setAvailableKeys(nullptr); }

// Adds a key to the unlocked set by copying the map and swapping in the copy, so snapshots held by
// readers do not change. It does nothing while the set is locked or when the device already has a
// key.
void DataKeyFactory::addDataKey(const SecureBytes& key, const std::string& deviceID) {
    if (deviceID.empty() || key.empty()) return;
    Keys previous;
    {
        platform::MutexLock lock(mutex_);
        // Refusing known devices also keeps the prepared ciphers valid: no key is changed here, so
        // the cache need not be cleared.
        if (!availableKeys_ || availableKeys_->count(deviceID)) return;
        auto next = std::make_shared<KeyMap>(*availableKeys_);
        next->emplace(deviceID, key);
        // Moved to the outer variable so that, if this was the last reference, the old map is
        // destroyed after the lock is released.
        previous = std::move(availableKeys_);
        availableKeys_ = std::move(next);
    }
}

// Encrypts the complete set in memory first and only then hands it to the writer, so an encryption
// failure leaves the file as it was. An empty master key or an empty set is refused with its own
// error.
bool DataKeyFactory::saveDataKeys(const KeyMap& keys, std::span<const uint8_t> masterKey,
                                  const std::filesystem::path& path, platform::Error* error) const {
    if (masterKey.empty()) return platform::fail(error, Encryption::errorDataKeyUserNotAuthenticated());
    if (keys.empty()) return platform::fail(error, Encryption::errorDataKeyCannotSaveEmptyDataKey());
    platform::Value::Dictionary stored;
    for (const auto& [deviceID, key] : keys) {
        std::optional<platform::Bytes> encrypted = encryptKey(key, masterKey);
        // Leaving a key out would lose that device's data: write nothing instead.
        if (!encrypted) return platform::fail(error, Encryption::errorSavingDataKey(path));
        stored.emplace(deviceID, platform::Value(std::move(*encrypted)));
    }
    return KeyFile::save(stored, path, keyFileWriter(), error);
}

bool DataKeyFactory::saveDataKeysWithMasterKey(std::span<const uint8_t> masterKey, const std::filesystem::path& path,
                                               platform::Error* error) const {
    Keys keys = availableKeys();
    // A locked set is passed on as an empty map, which saveDataKeys refuses, so saving while
    // locked cannot erase the stored keys.
    return saveDataKeys(keys ? *keys : KeyMap{}, masterKey, path, error);
}

// Re-encrypts a key file in two steps: read under the old master key, write under the new one. The
// keys themselves stay the same, so data encrypted with them needs no change.
bool DataKeyFactory::changeDataKeyEncryptionAtPath(const std::filesystem::path& path,
                                                   std::span<const uint8_t> oldMasterKey,
                                                   std::span<const uint8_t> newMasterKey, platform::Error* error) const {
    if (oldMasterKey.empty()) return platform::fail(error, Encryption::errorDataKeyEncryptionChangeWithNoMasterKey());
    std::optional<KeyMap> keys = getDataKeysFromFileAtPath(path, oldMasterKey);
    // When the old master key does not fit, the map is empty and saveDataKeys fails before
    // writing; the file stays readable under the old key.
    return saveDataKeys(keys ? *keys : KeyMap{}, newMasterKey, path, error);
}

bool DataKeyFactory::changeDataKeyEncryptionAtPathFromOldStringMasterKeyToNewMasterKeyError(
    const std::filesystem::path& path, const std::string& oldStringMasterKey, std::span<const uint8_t> newMasterKey,
    platform::Error* error) const {
    if (oldStringMasterKey.empty())
        return platform::fail(error, Encryption::errorDataKeyEncryptionChangeWithNoMasterKey());
    // Only the reading differs from changeDataKeyEncryptionAtPath: the old master key is text, the
    // result is written under a binary key.
    std::optional<KeyMap> keys = DataKeyManagement::DEPRECATED_getDataKeysFromFileAtPath(path, oldStringMasterKey);
    return saveDataKeys(keys ? *keys : KeyMap{}, newMasterKey, path, error);
}

// Adds the incoming keys the file does not have yet and keeps its own where both have one. With
// A=k1 in the file and A=k2, B=k3 incoming, the file ends as A=k1, B=k3 and the call returns false
// with a conflict for A. False therefore does not mean that nothing was written.
bool DataKeyFactory::mergeDataKeyAtPath(const std::filesystem::path& path, std::span<const uint8_t> masterKey,
                                        const KeyMap& incoming, platform::Error* error) const {
    // Nothing to merge returns false without setting an error, so callers cannot count on one
    // being filled in.
    if (incoming.empty()) return false;
    if (masterKey.empty()) return platform::fail(error, Encryption::errorDataKeyUserNotAuthenticated());
    // A missing file reads as empty; a file this master key cannot read is
    // left alone (a NO, like any wrong passcode), never overwritten.
    std::optional<KeyMap> current = getDataKeysFromFileAtPath(path, masterKey);
    if (!current) return false;
    KeyMap merged = std::move(*current);

    std::optional<std::string> conflicting;
    for (const auto& [deviceID, key] : incoming) {
        // Stops before anything is saved, so one empty incoming key cancels the whole merge.
        if (key.empty()) return platform::fail(error, Encryption::errorKeyNotReadableForDevice(deviceID));
        auto found = merged.find(deviceID);
        // A device with the same key on both sides falls through both branches: it is neither
        // changed nor a conflict. Only the first conflict met is reported.
        if (found == merged.end()) {
            merged.emplace(deviceID, key);
        } else if (!(found->second == key) && !conflicting) {
            // This device's own data is encrypted with the current key: an
            // incoming key (a backup, a peer) must not replace it.
            conflicting = deviceID;
        }
    }
    // Saving comes before the conflict is reported, so the new devices' keys are kept even then.
    if (!saveDataKeys(merged, masterKey, path, error)) return false;
    if (conflicting) return platform::fail(error, Encryption::errorKeyConflictingForDevice(*conflicting));
    return true;
}

bool DataKeyFactory::mergeDataKeyAtPathProtectedWithWithDataKeyAtPathProtectedWithError(
    const std::filesystem::path& path, std::span<const uint8_t> masterKey, const std::filesystem::path& otherPath,
    std::span<const uint8_t> otherMasterKey, platform::Error* error) const {
    std::optional<KeyMap> incoming = getDataKeysFromFileAtPath(otherPath, otherMasterKey);
    // If the other file yields no keys, because it cannot be read or its master key is wrong, the
    // empty map makes the merge return false and the target file is not touched.
    return mergeDataKeyAtPath(path, masterKey, incoming ? *incoming : KeyMap{}, error);
}

bool DataKeyFactory::mergeDataKeyAtPathProtectedWithWithDataKeyAtPathProtectedWithOldStringKeyError(
    const std::filesystem::path& path, std::span<const uint8_t> masterKey, const std::filesystem::path& otherPath,
    const std::string& otherStringKey, platform::Error* error) const {
    std::optional<KeyMap> incoming = DataKeyManagement::DEPRECATED_getDataKeysFromFileAtPath(otherPath, otherStringKey);
    return mergeDataKeyAtPath(path, masterKey, incoming ? *incoming : KeyMap{}, error);
}

// Adds one key to a file that already holds some. It will not start a new file: an absent, empty
// or undecryptable one gives the same error. Adding the identical key again succeeds and rewrites
// the file; a different key for a known device is a conflict and nothing is written.
bool DataKeyFactory::addDataKeyForDeviceAtFileWithMasterKeyError(const SecureBytes& key, const std::string& deviceID,
                                                                 const std::filesystem::path& path,
                                                                 std::span<const uint8_t> masterKey,
                                                                 platform::Error* error) const {
    if (key.empty()) return platform::fail(error, Encryption::errorAddKeyDataKeyEmpty());
    if (deviceID.empty()) return platform::fail(error, Encryption::errorAddKeyDeviceIDEmpty());
    std::optional<KeyMap> keys = getDataKeysFromFileAtPath(path, masterKey);
    if (!keys || keys->empty()) return platform::fail(error, Encryption::errorInsertingKeyInAnEmptyDataKeyStorage());
    auto found = keys->find(deviceID);
    if (found != keys->end() && !(found->second == key))
        return platform::fail(error, Encryption::errorKeyConflictingForDevice(deviceID));
    (*keys)[deviceID] = key;
    return saveDataKeys(*keys, masterKey, path, error);
}

// Looks only at the device names in the file, which are stored in clear, so it works without a
// master key and while the set is locked. It does not show that the key can be decrypted.
bool DataKeyFactory::isKeyPresentIsRAWKeyFileForDeviceID(const std::string& deviceID) const {
    std::optional<platform::Value::Dictionary> stored = KeyFile::readDictionary(keyFilePath());
    return stored && stored->count(deviceID) > 0;
}

platform::Value::Dictionary DataKeyFactory::getAllEncryptedDataKeys() const {
    std::optional<platform::Value::Dictionary> stored = KeyFile::readDictionary(keyFilePath());
    // An unreadable file gives an empty dictionary, so callers cannot tell it from a file without
    // keys.
    return stored ? std::move(*stored) : platform::Value::Dictionary{};
}

bool DataKeyFactory::isDataKeyVersion3OrMoreAtPath(const std::filesystem::path& path) {
    std::optional<platform::Value::Dictionary> stored = KeyFile::readDictionary(path);
    return stored && isDataKeyVersion3OrMore(*stored);
}

// The older form is recognised by text values, and one such entry is enough to make the whole file
// old. An empty dictionary counts as version 3.
bool DataKeyFactory::isDataKeyVersion3OrMore(const platform::Value::Dictionary& stored) {
    for (const auto& entry : stored)
        if (entry.second.string()) return false;
    return true;
}

// Builds a text for diagnosis that sets the number of keys in memory beside the number in the
// file. It contains no key material.
std::string DataKeyFactory::keyStatus() const {
    Keys keys = availableKeys();
    std::string status = fmt::format("{} keys for deviceID (", keys ? keys->size() : 0);
    if (keys) {
        for (const auto& entry : *keys) {
            const std::string& id = entry.first;
            // Shows the last four characters of a longer identifier: "ABCD-1234" appears as
            // "XXX_1234". One of four characters or fewer appears whole.
            status += " XXX_" + (id.size() > 4 ? id.substr(id.size() - 4) : id) + " ";
        }
    }
    status += ")\n";
    status += fmt::format("{} local keys", getAllEncryptedDataKeys().size());
    return status;
}

DataKeyFactory::EncryptedKeyMap DataKeyFactory::exportKeys(std::span<const uint8_t> key) const {
    Keys keys = availableKeys();
    return encryptKeys(keys ? *keys : KeyMap{}, key);
}

// Unlike saveDataKeys, this leaves out a key that fails and carries on with the rest. A caller
// that needs the complete set must compare the sizes.
DataKeyFactory::EncryptedKeyMap DataKeyFactory::encryptKeys(const KeyMap& keys, std::span<const uint8_t> key) {
    EncryptedKeyMap out;
    for (const auto& [deviceID, clear] : keys) {
        std::optional<platform::Bytes> encrypted = encryptKey(clear, key);
        if (encrypted) out.emplace(deviceID, std::move(*encrypted));
        else DDLogError("Problem with imported key format !");
    }
    return out;
}

// The counterpart of encryptKeys, equally lenient: entries that do not decrypt to valid UTF-8 are
// logged and left out, so a wrong key typically gives an empty map rather than an error.
DataKeyFactory::KeyMap DataKeyFactory::decryptKeys(const EncryptedKeyMap& keys, std::span<const uint8_t> key) {
    KeyMap out;
    for (const auto& [deviceID, encrypted] : keys) {
        std::optional<SecureBytes> clear = decryptKey(encrypted, key);
        if (clear) out.emplace(deviceID, std::move(*clear));
        else DDLogError("Problem with imported key format !");
    }
    return out;
}

// Strict UTF-8 check that rebuilds each code point from its bytes. E2 82 AC starts with 0x02,
// becomes 0x82 and then 0x20AC, which is accepted. C0 80 rebuilds to 0, which would fit in one
// byte, so it is refused. Empty input is valid.
bool DataKeyFactory::isDataConsistent(std::span<const uint8_t> bytes) {
    std::size_t i = 0, n = bytes.size();
    while (i < n) {
        uint8_t b = bytes[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        uint32_t cp;
        // The lead byte's high bits give the length: 110 for two bytes, 1110 for three, 11110 for
        // four. The mask keeps the payload bits.
        if ((b & 0xE0) == 0xC0) {
            length = 2;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4;
            cp = b & 0x07;
        } else {
            // Reached by a continuation byte without a lead byte and by 0xF8 to 0xFF.
            return false;
        }
        // A sequence cut off by the end of the data is refused here, before the loop below could
        // read past it.
        if (i + length > n) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if (!isUTF8Continuation(bytes[i + k])) return false;
            cp = (cp << 6) | (bytes[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

std::filesystem::path DataKeyFactory::mainKeyFilePath() {
    return platform::DeviceFolder::library() / "Private Documents" / "UserKeys" / "keys";
}

void DataKeyFactory::setKeyFileWriter(KeyFile::Writer writer) {
    platform::MutexLock lock(mutex_);
    // An empty writer restores the atomic one, so writer_ is callable after this call whatever was
    // passed.
    writer_ = writer ? std::move(writer) : KeyFile::atomicWriter();
}

KeyFile::Writer DataKeyFactory::keyFileWriter() const {
    platform::MutexLock lock(mutex_);
    // Returns a copy so that saveDataKeys can write the file without holding mutex_, which readers
    // of the key set need.
    return writer_;
}

}  // namespace kestrin
