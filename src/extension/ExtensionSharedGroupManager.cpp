/*
 * Turns a passcode into opened web logins. isPasswordGood reads the shared file, derives the
 * master key, opens the device keys with it and then decrypts each item's title, login and address
 * for the list. Passwords stay encrypted until a caller passes them to getValueFromEncryptedData
 * or getDataFromEncryptedData, which work with the keys held since the last good passcode. The
 * clear keys and the prepared ciphers are filled and cleared together under the same device
 * identifiers, and decryption needs an entry in both.
 */
#include "extension/ExtensionSharedGroupManager.h"

#include <algorithm>

#include "common/ExtensionSharedNames.h"
#include "crypto/ChunkedCipher.h"
#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/PasswordTypes.h"
#include "extension/ExtensionSharedFile.h"
#include "extension/ExtensionSharedPreferencesManager.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextFolding.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"

namespace kestrin::extension {

namespace {

std::optional<std::string> textOf(const std::optional<std::string_view>& text) {
    if (!text) return std::nullopt;
    return std::string(*text);
}

// The cipher of a clear data key, set up for block-by-block decryption.
std::unique_ptr<OpenSSLCipher> preparedCipher(const SecureBytes& key) {
    SecureBytes formed(OpenSSLCipher::kKeySize);
    Crypto::formatDataKey(key.span(), std::span<uint8_t, 32>(formed.data(), 32));
    auto cipher = std::make_unique<OpenSSLCipher>();
    if (!cipher->initBlocks(CipherOperation::Decrypt, std::span<const uint8_t, 32>(formed.data(), 32))) return nullptr;
    return cipher;
}

}  // namespace

ExtensionSharedGroupManager::ExtensionSharedGroupManager(std::filesystem::path dataPath)
    : dataPath_(std::move(dataPath)) {}

std::filesystem::path ExtensionSharedGroupManager::dataURLInSharedContext() {
    return platform::DeviceFolder::appGroupContainer(EncFileManagement::kAppGroupIdentifier) / kDataFileName;
}

std::filesystem::path ExtensionSharedGroupManager::sharedCacheFolder() {
    return platform::DeviceFolder::appGroupContainer(EncFileManagement::kAppGroupIdentifier) / "Library" / "Caches";
}

// Reads and parses the whole file on each call and keeps nothing of it; no passcode is needed.
bool ExtensionSharedGroupManager::hasWebLogins() const { return ExtensionSharedFile::readFile(dataPath_).has_value(); }

bool ExtensionSharedGroupManager::isDataKeyForm(const platform::Bytes& clear) {
    if (clear.empty()) return false;
    for (uint8_t byte : clear) {
        // The range runs from '!' (0x21) to '~' (0x7e), so a single space (0x20), line break or
        // byte above 0x7e rejects the whole key.
        if (byte < 0x21 || byte > 0x7e) return false;
    }
    return true;
}

bool ExtensionSharedGroupManager::isPasswordGood(const std::string& password) {
    if (password.empty()) return false;
    std::optional<ExtensionSharedFile> file = ExtensionSharedFile::readFile(dataPath_);
    if (!file) return false;
    const std::string salt = ExtensionSharedPreferencesManager::sharedPreferenceDeviceID().value_or("");
    // A missing passcode type does not equal kTriPin and so takes the 10000 rounds, like the other
    // types.
    const int rounds = ExtensionSharedPreferencesManager::sharedPreferencePasswordType() ==
                               std::optional<std::string>(PasswordTypes::kTriPin)
                           ? kTriPinIterations
                           : kIterations;
    const SecureBytes masterKey = Vault::app()->cipher()->hmaSH1Salt(salt, rounds, password);
    // Keys are gathered in locals first: if the third of three fails, the two already opened are
    // dropped and the members still hold the earlier set.
    std::map<std::string, SecureBytes> keys;
    PreparedCiphers ciphers;
    for (const auto& [deviceID, encrypted] : file->keys()) {
        // Decryption overwrites its input, so it works on a copy of the file's entry.
        platform::Bytes clear = encrypted;
        // A wrong passcode almost always leaves bad padding; when it does not,
        // the bytes are still not a data key.
        if (!Crypto::decryptWithBinaryKey(clear, masterKey.span()) || !isDataKeyForm(clear)) {
            Encryption::wipeMemory(clear);
            return false;
        }
        SecureBytes key = SecureBytes::adopt(std::move(clear));
        std::unique_ptr<OpenSSLCipher> cipher = preparedCipher(key);
        if (!cipher) return false;
        ciphers.emplace(deviceID, std::move(cipher));
        keys.emplace(deviceID, std::move(key));
    }
    // The members must be replaced before the logins are built, because decryptTextInto looks up
    // its cipher and key in them.
    availableKeys_ = std::move(keys);
    preparedCiphers_ = std::move(ciphers);
    std::vector<ExtensionWebLogin> logins(file->items().size());
    for (std::size_t i = 0; i < logins.size(); ++i) {
        const ExtensionSharedFile::Item& item = file->items()[i];
        ExtensionWebLogin& login = logins[i];
        login.identifier = item.identifier;
        login.deviceID = textOf(item.deviceID);
        // A value that does not open leaves only its own field empty; the login still gets its
        // place in the list.
        if (item.title) decryptTextInto(*item.title, login.deviceID, login.title);
        if (item.login) decryptTextInto(*item.login, login.deviceID, login.login);
        if (item.url) decryptTextInto(*item.url, login.deviceID, login.url);
        // The item only points into the file's tree, which ends with this function, so the
        // encrypted bytes are copied out.
        if (item.password) login.encryptedPassword.emplace(item.password->begin(), item.password->end());
        login.loginName = textOf(item.loginName);
        login.passwordName = textOf(item.passwordName);
        login.thumbnailPath = textOf(item.thumbnailPath);
    }
    // The logins are kept in one fixed order, by title and then identifier,
    // whatever order the file lists them in; each title is folded once.
    std::vector<std::pair<std::string, std::size_t>> order;
    order.reserve(logins.size());
    // Sorting pairs of folded title and index leaves the logins in place until their final order
    // is known. A missing title folds as an empty text and comes first.
    for (std::size_t i = 0; i < logins.size(); ++i)
        order.emplace_back(platform::TextFolding::fold(logins[i].title.value_or(""), platform::TextFolding::Case), i);
    std::stable_sort(order.begin(), order.end(), [&logins](const auto& a, const auto& b) {
        // Identifiers decide only between equal folded titles; as each identifier occurs once in
        // the file, the order is fully determined.
        return a.first != b.first ? a.first < b.first : logins[a.second].identifier < logins[b.second].identifier;
    });
    std::vector<ExtensionWebLogin> sorted;
    sorted.reserve(logins.size());
    for (auto& [folded, index] : order) {
        sorted.push_back(std::move(logins[index]));
        // Widening the text to its capacity lets the wipe reach the whole buffer, not just the
        // current length.
        folded.resize(folded.capacity());
        secureZero(folded.data(), folded.size());
    }
    allItems_ = std::move(sorted);
    // Posted only after the new list is in place, so an observer that calls allItems gets the
    // logins of this passcode.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kExtensionAuthenticatedNotification);
    return true;
}

void ExtensionSharedGroupManager::removeKeysFromMemory() {
    // From here on, values with a device identifier no longer decrypt until isPasswordGood
    // succeeds again; values without one still pass through.
    preparedCiphers_.clear();
    availableKeys_.clear();
    allItems_.clear();
}

std::optional<SecureBytes> ExtensionSharedGroupManager::dataKeyForDevice(const std::string& deviceID) const {
    auto found = availableKeys_.find(deviceID);
    if (found == availableKeys_.end()) return std::nullopt;
    return found->second;
}

bool ExtensionSharedGroupManager::decryptInPlace(platform::Bytes& data,
                                                 const std::optional<std::string>& deviceID) const {
    // Without a device identifier the bytes stay untouched and count as opened.
    if (!deviceID) return true;
    auto cipher = preparedCiphers_.find(*deviceID);
    auto key = availableKeys_.find(*deviceID);
    if (cipher != preparedCiphers_.end() && key != availableKeys_.end()) {
        // Values of up to kShortLimit bytes use the cipher prepared once per key; longer ones go
        // through the general decryption, which takes the clear key itself.
        const bool opened = data.size() <= chunked::kShortLimit
                                ? chunked::decryptShortPrepared(data, *cipher->second)
                                : Crypto::decryptWithBinaryKey(data, key->second.span());
        if (opened) return true;
    }
    // Reached for an unknown device as well as for a failed decryption, so callers need not wipe
    // the bytes after a false.
    Encryption::wipeMemory(data);
    return false;
}

void ExtensionSharedGroupManager::decryptTextInto(std::span<const uint8_t> stored,
                                                  const std::optional<std::string>& deviceID,
                                                  std::optional<std::string>& text) const {
    auto cipher = deviceID ? preparedCiphers_.find(*deviceID) : preparedCiphers_.end();
    // The short path decrypts straight into the text's own buffer, which spares a temporary copy
    // per value. Long values and values without a device take the general path below.
    if (deviceID && stored.size() <= chunked::kShortLimit) {
        text.emplace();
        const bool opened =
            cipher != preparedCiphers_.end() && chunked::decryptShortPreparedInto(stored, *text, *cipher->second);
        if (opened && DataKeyFactory::isDataConsistent(
                          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text->data()), text->size())))
            return;
        // Decrypted bytes that are not consistent text may already be in the buffer, so it is
        // zeroed before it is released.
        secureZero(text->data(), text->size());
        text.reset();
        return;
    }
    // The stored bytes lie in the file's tree and must not change, so the in-place decryption gets
    // its own copy.
    text = valueDecryptedInPlace(platform::Bytes(stored.begin(), stored.end()), deviceID);
}

std::optional<platform::Bytes> ExtensionSharedGroupManager::getDataFromEncryptedData(
    const platform::Bytes& data, const std::optional<std::string>& deviceID) const {
    platform::Bytes copy = data;
    if (!decryptInPlace(copy, deviceID)) return std::nullopt;
    return copy;
}

std::optional<std::string> ExtensionSharedGroupManager::getValueFromEncryptedData(
    const platform::Bytes& data, const std::optional<std::string>& deviceID) const {
    return valueDecryptedInPlace(platform::Bytes(data), deviceID);
}

std::optional<std::string> ExtensionSharedGroupManager::valueDecryptedInPlace(
    platform::Bytes data, const std::optional<std::string>& deviceID) const {
    if (!decryptInPlace(data, deviceID)) return std::nullopt;
    std::optional<std::string> text;
    // Bytes that decrypt but are not valid text give nothing; the clear bytes are wiped below in
    // either case.
    if (DataKeyFactory::isDataConsistent(data)) text = std::string(data.begin(), data.end());
    Encryption::wipeMemory(data);
    return text;
}

}  // namespace kestrin::extension
