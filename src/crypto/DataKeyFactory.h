#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "crypto/KeyFile.h"
#include "crypto/OpenSSLCipher.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/foundation/Value.h"

namespace kestrin {

// The data keys of the devices that write into a vault: read from and written
// to key files (each key encrypted with the master key; reading them is the
// passcode check), held in memory while the vault is open, and answered to
// every encryption by device identifier. Key bytes are wiped when released.
// A master key passed as an empty span counts as missing.
class DataKeyFactory {
public:
    using KeyMap = std::map<std::string, SecureBytes>;            // device identifier -> clear key
    using EncryptedKeyMap = std::map<std::string, platform::Bytes>;  // device identifier -> encrypted key
    using Keys = std::shared_ptr<const KeyMap>;

    // The device name of the built-in configuration key; never in a key file.
    static constexpr const char* kConfigurationDeviceID = "RXDJ-CTH";

    // A key holder whose main key file is `mainKeyFile` (the device's when empty).
    explicit DataKeyFactory(std::filesystem::path mainKeyFile = {});
    DataKeyFactory(const DataKeyFactory&) = delete;
    DataKeyFactory& operator=(const DataKeyFactory&) = delete;

    // The unlocked keys; null while locked. A snapshot: never changed in place,
    // every change installs a new map, so a holder sees a consistent set.
    Keys availableKeys() const;
    void setAvailableKeys(Keys keys);

    // A new data key: 32 characters drawn uniformly from a cryptographic random
    // source over the printable ASCII range "!" to "~", so the key is also a
    // valid 32-character text for every reader of key files.
    SecureBytes generateRandomKey() const;

    // "RXDJ-CTH": the built-in configuration key, locked or not; otherwise the
    // unlocked key of the device, or nullopt.
    std::optional<SecureBytes> getDataKeyForDevice(const std::string& deviceID) const;
    // Whether getDataKeyForDevice has a key, without copying it.
    bool hasDataKeyForDevice(const std::string& deviceID) const;

    // Decrypts `data` in place (AES-256-CBC, zero IV, PKCS#7: what
    // Crypto::decryptWithBinaryKey does) with the unlocked key of `deviceID`.
    // Each device's cipher is prepared once and kept with the unlocked keys,
    // and wiped when they are dropped or replaced, so that the many short
    // values of a search cost no key set-up each. NO and the buffer unchanged
    // when the device has no key or the data does not decrypt.
    [[nodiscard]] bool decryptWithDataKeyForDevice(platform::Bytes& data, const std::string& deviceID) const;
    // The same from stored bytes into `text`, which the clear bytes replace;
    // the stored bytes are read where they are, not copied first. NO and
    // `text` unchanged when the device has no key or the data does not decrypt.
    [[nodiscard]] bool decryptTextWithDataKeyForDevice(std::span<const uint8_t> data, const std::string& deviceID,
                                                       std::string& text) const;

    // The first step of decrypting many short values at once (ShortValueBatch):
    // deciphers whole blocks `sealed` each on its own with the device's
    // prepared key into `blocks` (as long as `sealed`). False without the
    // device's unlocked key, for the configuration device, or when a step fails.
    [[nodiscard]] bool decipherBlocksWithDataKeyForDevice(std::span<const uint8_t> sealed,
                                                          const std::string& deviceID, uint8_t* blocks) const;

    // The clear keys of a key file: nullopt without a master key or when any
    // key does not decrypt to valid UTF-8 under it (a wrong passcode: a NO,
    // never an error); an empty map for a missing or unreadable file. Reads
    // only the file: no key holder's state plays a part.
    static std::optional<KeyMap> getDataKeysFromFileAtPath(const std::filesystem::path& path,
                                                           std::span<const uint8_t> masterKey);
    // The same for the content of a key file already read (a copy of it kept
    // elsewhere): entries that are neither data nor text are skipped.
    static std::optional<KeyMap> getDataKeysFromDictionary(const platform::Value::Dictionary& stored,
                                                           std::span<const uint8_t> masterKey);
    // Installs the file's keys as availableKeys (none when unreadable) and
    // answers YES only when at least one key was loaded: the passcode check.
    bool loadDataKeyAtPath(const std::filesystem::path& path, std::span<const uint8_t> masterKey);
    // Drops the unlocked keys; their bytes are wiped when the last holder of
    // the snapshot lets go of it.
    void removeDataKeyFromMemory();
    // Adds a key to the unlocked keys when the vault is unlocked, the device
    // has none yet and both are non-empty; an existing key is never replaced.
    void addDataKey(const SecureBytes& key, const std::string& deviceID);

    // Writes `keys` encrypted under the master key as the key file at `path`.
    // ZMErrorDataKeyUserNotAuthenticated without a master key,
    // ZMErrorDataKeyCannotSaveEmptyDataKey without keys; the file is written
    // atomically and a failure keeps the previous file (ZMErrorSavingDataKey,
    // or ZMErrorSavingDataKeyFatal when it could not be kept).
    bool saveDataKeys(const KeyMap& keys, std::span<const uint8_t> masterKey, const std::filesystem::path& path,
                      platform::Error* error) const;
    // Saves availableKeys.
    bool saveDataKeysWithMasterKey(std::span<const uint8_t> masterKey, const std::filesystem::path& path,
                                   platform::Error* error) const;

    // Re-encrypts a key file from one master key to another (passcode change).
    // ZMErrorDataKeyEncryptionChangeWithNoMasterKey without an old key; a file
    // the old key cannot read gives ZMErrorDataKeyCannotSaveEmptyDataKey.
    bool changeDataKeyEncryptionAtPath(const std::filesystem::path& path, std::span<const uint8_t> oldMasterKey,
                                       std::span<const uint8_t> newMasterKey, platform::Error* error) const;
    // The same from a legacy key file under a text master key
    // (ZMErrorDataKeyEncryptionChangeWithNoMasterKey for an empty one) to the
    // current form.
    bool changeDataKeyEncryptionAtPathFromOldStringMasterKeyToNewMasterKeyError(
        const std::filesystem::path& path, const std::string& oldStringMasterKey,
        std::span<const uint8_t> newMasterKey, platform::Error* error) const;

    // Merges incoming keys into the key file (a missing file counts as empty)
    // and saves it. NO without an error for no incoming keys and for a target
    // file the master key cannot read (left untouched);
    // ZMErrorDataKeyUserNotAuthenticated without a master key;
    // ZMErrorKeyNotReadableForDevice for an incoming device without a key
    // (nothing saved). A device that already has a different key keeps it: the
    // other keys are merged and saved, and the answer is NO with
    // ZMErrorKeyConflictingForDevice naming that device.
    bool mergeDataKeyAtPath(const std::filesystem::path& path, std::span<const uint8_t> masterKey,
                            const KeyMap& incoming, platform::Error* error) const;
    // Merges the keys of another key file read with its own master key.
    bool mergeDataKeyAtPathProtectedWithWithDataKeyAtPathProtectedWithError(
        const std::filesystem::path& path, std::span<const uint8_t> masterKey,
        const std::filesystem::path& otherPath, std::span<const uint8_t> otherMasterKey,
        platform::Error* error) const;
    // Merges the keys of a legacy key file read with a text master key.
    bool mergeDataKeyAtPathProtectedWithWithDataKeyAtPathProtectedWithOldStringKeyError(
        const std::filesystem::path& path, std::span<const uint8_t> masterKey,
        const std::filesystem::path& otherPath, const std::string& otherStringKey, platform::Error* error) const;

    // Adds one device's key to a key file. ZMErrorAddKeyDataKeyEmpty for no
    // key, ZMErrorAddKeyDeviceIDEmpty for no device,
    // ZMErrorInsertingKeyInAnEmptyDataKeyStorage when the file yields no keys
    // under the master key, ZMErrorKeyConflictingForDevice when the device has
    // a different key (the same key is accepted); then saves.
    bool addDataKeyForDeviceAtFileWithMasterKeyError(const SecureBytes& key, const std::string& deviceID,
                                                     const std::filesystem::path& path,
                                                     std::span<const uint8_t> masterKey, platform::Error* error) const;

    // The main key file of this holder: the one it was made with, else the device's.
    std::filesystem::path keyFilePath() const;
    // Whether the main key file (not decrypted) has an entry for the device.
    bool isKeyPresentIsRAWKeyFileForDeviceID(const std::string& deviceID) const;
    // The main key file's dictionary as stored; empty when it is missing.
    platform::Value::Dictionary getAllEncryptedDataKeys() const;
    // NO for a missing or unreadable file, else YES unless a value is a text.
    static bool isDataKeyVersion3OrMoreAtPath(const std::filesystem::path& path);
    // The same for the content of a key file already read: YES unless a value is a text.
    static bool isDataKeyVersion3OrMore(const platform::Value::Dictionary& stored);
    // Diagnostic text for bug reports: counts and the last four characters of
    // each device identifier, never a key.
    std::string keyStatus() const;

    // The unlocked keys of this holder encrypted with a backup key.
    EncryptedKeyMap exportKeys(std::span<const uint8_t> key) const;
    static EncryptedKeyMap encryptKeys(const KeyMap& keys, std::span<const uint8_t> key);
    // Keeps only the entries that decrypt to valid UTF-8 under the key.
    static KeyMap decryptKeys(const EncryptedKeyMap& keys, std::span<const uint8_t> key);
    // Whether the bytes are valid UTF-8 (empty bytes are): the test that a
    // decryption used the right key.
    static bool isDataConsistent(std::span<const uint8_t> bytes);

    // The main key file: "keys" in "UserKeys" under "Private Documents" in the
    // device's Library.
    static std::filesystem::path mainKeyFilePath();

    // Replaces the writer of key files (tests inject failures); null restores
    // the atomic writer.
    void setKeyFileWriter(KeyFile::Writer writer);
    KeyFile::Writer keyFileWriter() const;

private:
    mutable platform::Mutex mutex_;
    Keys availableKeys_ KESTRIN_GUARDED_BY(mutex_);
    // Ciphers keyed with an unlocked key, by device; only for the keys of
    // availableKeys_, emptied whenever it is replaced. Their own lock, held
    // while one of them runs.
    mutable platform::Mutex preparedMutex_;
    mutable std::map<std::string, std::unique_ptr<OpenSSLCipher>> preparedDecryptors_
        KESTRIN_GUARDED_BY(preparedMutex_);
    // The prepared cipher of the device, made on first use; nullptr without
    // its key. The caller holds preparedMutex_.
    OpenSSLCipher* preparedDecryptor(const std::string& deviceID) const KESTRIN_REQUIRES(preparedMutex_);
    KeyFile::Writer writer_ KESTRIN_GUARDED_BY(mutex_) = KeyFile::atomicWriter();
    const std::filesystem::path mainKeyFile_;
};

}  // namespace kestrin
