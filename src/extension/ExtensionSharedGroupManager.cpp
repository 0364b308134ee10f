#include "extension/ExtensionSharedGroupManager.h"

#include <algorithm>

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

namespace kestrin::extension {

namespace {

std::optional<std::string> textOf(const platform::Value::Dictionary& record, const char* key) {
    auto found = record.find(key);
    if (found == record.end() || !found->second.string()) return std::nullopt;
    return *found->second.string();
}

std::optional<platform::Bytes> dataOf(const platform::Value::Dictionary& record, const char* key) {
    auto found = record.find(key);
    if (found == record.end() || !found->second.data()) return std::nullopt;
    return *found->second.data();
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

bool ExtensionSharedGroupManager::hasWebLogins() const { return ExtensionSharedFile::readFile(dataPath_).has_value(); }

bool ExtensionSharedGroupManager::isDataKeyForm(const platform::Bytes& clear) {
    if (clear.empty()) return false;
    for (uint8_t byte : clear) {
        if (byte < 0x21 || byte > 0x7e) return false;
    }
    return true;
}

bool ExtensionSharedGroupManager::isPasswordGood(const std::string& password) {
    if (password.empty()) return false;
    std::optional<ExtensionSharedFile> file = ExtensionSharedFile::readFile(dataPath_);
    if (!file) return false;
    const std::string salt = ExtensionSharedPreferencesManager::sharedPreferenceDeviceID().value_or("");
    const int rounds = ExtensionSharedPreferencesManager::sharedPreferencePasswordType() ==
                               std::optional<std::string>(PasswordTypes::kTriPin)
                           ? kTriPinIterations
                           : kIterations;
    const SecureBytes masterKey = CryptoHelper::sharedInstance()->hmaSH1Salt(salt, rounds, password);
    std::map<std::string, SecureBytes> keys;
    for (const auto& [deviceID, encrypted] : file->keys()) {
        platform::Bytes clear = encrypted;
        // A wrong passcode almost always leaves bad padding; when it does not,
        // the bytes are still not a data key.
        if (!Crypto::decryptWithBinaryKey(clear, masterKey.span()) || !isDataKeyForm(clear)) {
            Encryption::wipeMemory(clear);
            return false;
        }
        keys.emplace(deviceID, SecureBytes::adopt(std::move(clear)));
    }
    availableKeys_ = std::move(keys);
    std::vector<ExtensionWebLogin> logins;
    logins.reserve(file->items().size());
    for (const auto& [identifier, record] : file->items()) {
        ExtensionWebLogin login;
        login.identifier = identifier;
        login.deviceID = textOf(record, "deviceID");
        if (auto title = dataOf(record, "title")) login.title = valueDecryptedInPlace(std::move(*title), login.deviceID);
        if (auto name = dataOf(record, "login")) login.login = valueDecryptedInPlace(std::move(*name), login.deviceID);
        if (auto url = dataOf(record, "url")) login.url = valueDecryptedInPlace(std::move(*url), login.deviceID);
        login.encryptedPassword = dataOf(record, "password");
        login.loginName = textOf(record, "loginName");
        login.passwordName = textOf(record, "passwordName");
        login.thumbnailPath = textOf(record, "thumbnailPath");
        logins.push_back(std::move(login));
    }
    // The logins are kept in one fixed order, by title and then identifier,
    // whatever order the file lists them in; each title is folded once.
    std::vector<std::pair<std::string, std::size_t>> order;
    order.reserve(logins.size());
    for (std::size_t i = 0; i < logins.size(); ++i)
        order.emplace_back(platform::TextFolding::fold(logins[i].title.value_or(""), platform::TextFolding::Case), i);
    std::stable_sort(order.begin(), order.end(), [&logins](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : logins[a.second].identifier < logins[b.second].identifier;
    });
    std::vector<ExtensionWebLogin> sorted;
    sorted.reserve(logins.size());
    for (const auto& [folded, index] : order) sorted.push_back(std::move(logins[index]));
    allItems_ = std::move(sorted);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kExtensionAuthenticatedNotification);
    return true;
}

void ExtensionSharedGroupManager::removeKeysFromMemory() {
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
    if (!deviceID) return true;
    auto key = availableKeys_.find(*deviceID);
    if (key != availableKeys_.end() && Crypto::decryptWithBinaryKey(data, key->second.span())) return true;
    Encryption::wipeMemory(data);
    return false;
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
    if (DataKeyFactory::isDataConsistent(data)) text = std::string(data.begin(), data.end());
    Encryption::wipeMemory(data);
    return text;
}

}  // namespace kestrin::extension
