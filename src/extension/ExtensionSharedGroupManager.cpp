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
        if (auto title = dataOf(record, "title")) login.title = getValueFromEncryptedData(*title, login.deviceID);
        if (auto name = dataOf(record, "login")) login.login = getValueFromEncryptedData(*name, login.deviceID);
        if (auto url = dataOf(record, "url")) login.url = getValueFromEncryptedData(*url, login.deviceID);
        login.encryptedPassword = dataOf(record, "password");
        login.loginName = textOf(record, "loginName");
        login.passwordName = textOf(record, "passwordName");
        login.thumbnailPath = textOf(record, "thumbnailPath");
        logins.push_back(std::move(login));
    }
    // The logins are kept in one fixed order, by title and then identifier,
    // whatever order the file lists them in.
    std::stable_sort(logins.begin(), logins.end(), [](const ExtensionWebLogin& a, const ExtensionWebLogin& b) {
        const std::string left = platform::TextFolding::fold(a.title.value_or(""), platform::TextFolding::Case);
        const std::string right = platform::TextFolding::fold(b.title.value_or(""), platform::TextFolding::Case);
        return left != right ? left < right : a.identifier < b.identifier;
    });
    allItems_ = std::move(logins);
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

std::optional<platform::Bytes> ExtensionSharedGroupManager::getDataFromEncryptedData(
    const platform::Bytes& data, const std::optional<std::string>& deviceID) const {
    platform::Bytes copy = data;
    if (!deviceID) return copy;
    auto key = availableKeys_.find(*deviceID);
    if (key == availableKeys_.end()) return std::nullopt;
    if (!Crypto::decryptWithBinaryKey(copy, key->second.span())) return std::nullopt;
    return copy;
}

std::optional<std::string> ExtensionSharedGroupManager::getValueFromEncryptedData(
    const platform::Bytes& data, const std::optional<std::string>& deviceID) const {
    std::optional<platform::Bytes> clear = getDataFromEncryptedData(data, deviceID);
    if (!clear) return std::nullopt;
    std::optional<std::string> text;
    if (DataKeyFactory::isDataConsistent(*clear)) text = std::string(clear->begin(), clear->end());
    Encryption::wipeMemory(*clear);
    return text;
}

}  // namespace kestrin::extension
