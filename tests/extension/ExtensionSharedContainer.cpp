/*
 * Builds the data that tests later unlock through the extension: a passcode is turned into a
 * master key, the master key seals the data key, and the data key seals the values of each login.
 * The constructor seals the data key and addLogin fills records in memory; the shared defaults and
 * the file change only when write is called. A test that damages a record therefore has to do so
 * after addLogin and before write.
 */
#include "tests/extension/ExtensionSharedContainer.h"

#include "common/ExtensionSharedNames.h"
#include "crypto/CryptoHelper.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/PasswordTypes.h"
#include "extension/ExtensionSharedGroupManager.h"
#include "extension/ExtensionSharedPreferencesManager.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"

namespace kestrin::test {

namespace {

// Encrypts a copy in place, so the caller's text stays unchanged. A failed encryption gives empty
// bytes.
platform::Bytes encrypted(const std::string& clear, std::span<const uint8_t> key) {
    platform::Bytes bytes(clear.begin(), clear.end());
    if (!Crypto::encryptWithBinaryKey(bytes, key)) return {};
    return bytes;
}

}  // namespace

ExtensionSharedContainer::ExtensionSharedContainer(std::string passcode, std::string passcodeType)
    : passcode_(std::move(passcode)), passcodeType_(std::move(passcodeType)) {
    // This call reads passcode_ and passcodeType_, which the initializer list has already set.
    // Entries for other devices come only from setRawKey.
    rawKeys_[kDeviceID] = encryptWithMasterKey(kDataKey);
}

platform::Bytes ExtensionSharedContainer::encryptWithMasterKey(const std::string& clear) const {
    // kTriPin takes 100 rounds, the other types 10000. The reader has to use the same count, or
    // the right passcode gives another master key.
    const int rounds = passcodeType_ == PasswordTypes::kTriPin ? 100 : 10000;
    const SecureBytes master = Vault::app()->cipher()->hmaSH1Salt(kDeviceID, rounds, passcode_);
    return encrypted(clear, master.span());
}

platform::Bytes ExtensionSharedContainer::encryptWithDataKey(const std::string& clear) const {
    const std::string key = kDataKey;
    return encrypted(clear, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(key.data()), key.size()));
}

void ExtensionSharedContainer::addLogin(const std::string& identifier, const std::optional<std::string>& title,
                                        const std::optional<std::string>& login,
                                        const std::optional<std::string>& password,
                                        const std::optional<std::string>& url,
                                        const std::optional<std::string>& loginName,
                                        const std::optional<std::string>& passwordName) {
    platform::Value::Dictionary record;
    record.emplace("deviceID", kDeviceID);
    if (title) record.emplace("title", encryptWithDataKey(*title));
    if (login) record.emplace("login", encryptWithDataKey(*login));
    if (password) record.emplace("password", encryptWithDataKey(*password));
    if (url) record.emplace("url", encryptWithDataKey(*url));
    // The two field names are stored as plain text, unlike the four sealed values above.
    if (loginName) record.emplace("loginName", *loginName);
    if (passwordName) record.emplace("passwordName", *passwordName);
    // Replaces a record already held under this identifier, along with values setRawValue put
    // there.
    items_[identifier] = platform::Value(std::move(record));
}

void ExtensionSharedContainer::write() const {
    auto suite = platform::NSUserDefaults::suite(EncFileManagement::kAppGroupIdentifier);
    suite->setObject(platform::Value(passcodeType_), kExtensionPasswordTypeKey);
    suite->setObject(platform::Value(std::string(kDeviceID)), kExtensionDeviceIDKey);
    suite->synchronize();
    platform::Value::Dictionary keys;
    for (const auto& [deviceID, bytes] : rawKeys_) keys.emplace(deviceID, bytes);
    platform::Value::Dictionary root;
    root.emplace("keys", platform::Value(std::move(keys)));
    root.emplace("items", platform::Value(items_));
    const auto path = extension::ExtensionSharedGroupManager::dataURLInSharedContext();
    // The folder has to exist before the file can be written into it.
    std::filesystem::create_directories(path.parent_path());
    platform::NSFileManager::writeAtomically(
        path, platform::PropertyList::write(platform::Value(std::move(root)), platform::PropertyList::Format::XML));
}

}  // namespace kestrin::test
