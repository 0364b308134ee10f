/*
 * Reads a legacy key file into a map of clear keys by device and writes such a map back, both
 * under a text master key. Reading is all or nothing: one value that fails to decrypt discards the
 * keys gathered so far. Writing encrypts every key before KeyFile::save is called, so a failed
 * encryption leaves the file untouched. The mutex guards only the writer, which saving and the
 * setter share.
 */
#include "crypto/DataKeyManagement.h"

#include "crypto/CryptoHelper.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/NSError+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/foundation/MutexLock.h"
#include "platform/log/DDLog.h"

namespace kestrin {

std::optional<DataKeyFactory::KeyMap> DataKeyManagement::DEPRECATED_getDataKeysFromFileAtPath(
    const std::filesystem::path& path, const std::string& masterKey) {
    if (masterKey.empty()) {
        DDLogError("Error : DataKey cannot be loaded. User is not authentificated");
        return std::nullopt;
    }
    DataKeyFactory::KeyMap keys;
    std::optional<platform::Value::Dictionary> stored = KeyFile::readDictionary(path);
    if (!stored) return keys;
    const CryptoHelper helper;
    // A value that is neither data nor text is skipped, so a file holding only such values gives
    // an empty map, not nullopt.
    for (const auto& [deviceID, value] : *stored) {
        if (const platform::Bytes* data = value.data()) {
            // Decryption works in place, so it runs on a copy that then becomes the key.
            platform::Bytes copy = *data;
            if (!Crypto::DEPRECATED_decryptWithKey(copy, masterKey)) return std::nullopt;
            if (!DataKeyFactory::isDataConsistent(copy)) {
                Encryption::wipeMemory(copy);
                return std::nullopt;
            }
            keys.emplace(deviceID, SecureBytes::adopt(std::move(copy)));
        } else if (const std::string* text = value.string()) {
            std::optional<std::string> clear = helper.DEPRECATED_decryptString(*text, masterKey);
            if (!clear || clear->empty()) return std::nullopt;
            keys.emplace(deviceID, SecureBytes::fromString(*clear));
            secureZero(clear->data(), clear->size());
        }
    }
    return keys;
}

bool DataKeyManagement::DEPRECATED_saveDataKeys(const DataKeyFactory::KeyMap& keys, const std::string& masterKey,
                                                const std::filesystem::path& path, platform::Error* error) const {
    if (masterKey.empty()) return platform::fail(error, Encryption::errorDataKeyUserNotAuthenticated());
    if (keys.empty()) return platform::fail(error, Encryption::errorDataKeyCannotSaveEmptyDataKey());
    const CryptoHelper helper;
    platform::Value::Dictionary stored;
    for (const auto& [deviceID, key] : keys) {
        std::string clear = key.toString();
        std::optional<std::string> encrypted = helper.encryptString(clear, masterKey);
        // Wiped before the result is checked, so the failure return leaves no clear text in this
        // string either.
        secureZero(clear.data(), clear.size());
        if (!encrypted) return platform::fail(error, Encryption::errorSavingDataKey(path));
        stored.emplace(deviceID, platform::Value(std::move(*encrypted)));
    }
    // The writer is copied under the lock and used after its release, so slow file work never
    // blocks the setter and one save keeps one writer throughout.
    KeyFile::Writer writer;
    {
        platform::MutexLock lock(mutex_);
        writer = writer_;
    }
    return KeyFile::save(stored, path, writer, error);
}

void DataKeyManagement::setKeyFileWriter(KeyFile::Writer writer) {
    platform::MutexLock lock(mutex_);
    // A null argument becomes the atomic writer, which is why saving calls it without a null
    // check.
    writer_ = writer ? std::move(writer) : KeyFile::atomicWriter();
}

}  // namespace kestrin
