/*
 * Reads and deletes credentials held as keychain items under one service name. The passcode,
 * questions and answers share one path that looks up the item and unseals it with the question
 * key, while device keys are unsealed with a master key text passed by the caller. The device list
 * in the user defaults drives that second path, so the keys have to be collected before the list
 * is removed. Both paths use the cipher of Vault::app(), which must be available by then.
 */
#include "auth/legacy/LoginUtil.h"

#include "crypto/CryptoHelper.h"
#include "crypto/CryptoSettings.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "platform/security/Keychain.h"
#include "store/Vault.h"

namespace kestrin {

namespace {

std::optional<std::string> readItem(const std::string& account) {
    platform::KeychainQuery query;
    query.service = LoginUtil::kServiceName;
    query.account = account;
    platform::KeychainItem item;
    if (platform::Keychain::SecItemCopyMatching(query, &item) != platform::errSecSuccess) return std::nullopt;
    return std::string(item.data.begin(), item.data.end());
}

// The status is dropped, so a missing item does not keep a caller from going on to the next
// account.
void deleteItem(const std::string& account) {
    platform::KeychainQuery query;
    query.service = LoginUtil::kServiceName;
    query.account = account;
    (void)platform::Keychain::SecItemDelete(query);
}

// A sealed text of the question key: nothing when missing or unreadable.
std::optional<std::string> readSealed(const std::string& account) {
    const auto sealed = readItem(account);
    if (!sealed) return std::nullopt;
    return Vault::app()->cipher()->DEPRECATED_decryptString(*sealed, CryptoSettings::securityQuestionKey());
}

}  // namespace

std::string LoginUtil::questionAccount(int64_t n) { return std::string(kQuestionPrefix) + "_" + std::to_string(n); }
std::string LoginUtil::answerAccount(int64_t n) { return std::string(kAnswerPrefix) + "_" + std::to_string(n); }

std::string LoginUtil::DEPRECATED_getPassword() { return readSealed(kPasswordAccount).value_or(std::string()); }

std::string LoginUtil::DEPRECATED_getPasswordType() { return readItem(kTypeAccount).value_or(std::string()); }

std::optional<std::string> LoginUtil::DEPRECATED_getSecurityQuestionNumber(int64_t n) {
    return readSealed(questionAccount(n));
}

std::optional<std::string> LoginUtil::DEPRECATED_getSecurityAnswerNumber(int64_t n) {
    return readSealed(answerAccount(n));
}

std::optional<std::string> LoginUtil::DEPRECATED_getKeyForDeviceId(const std::string& deviceId) {
    if (deviceId.empty()) return std::nullopt;
    return readItem(deviceId);
}

std::map<std::string, SecureBytes> LoginUtil::DEPRECATED_GetDataKeysWithMasterKey(const std::string& masterKey) {
    std::map<std::string, SecureBytes> keys;
    const auto registered = platform::NSUserDefaults::standardUserDefaults()->objectForKey(kRegisteredDevicesKey);
    const auto* devices = registered.array();
    if (!devices) return keys;
    for (const auto& entry : *devices) {
        const auto* deviceId = entry.string();
        if (!deviceId) continue;
        const auto sealed = DEPRECATED_getKeyForDeviceId(*deviceId);
        auto key = sealed ? Vault::app()->cipher()->DEPRECATED_decryptString(*sealed, masterKey) : std::nullopt;
        // An empty text counts as a failure too, so the map never receives a key made from
        // nothing.
        if (!key || key->empty()) {
            DDLogError("Error : unable to recover key for device:{}", *deviceId);
            continue;
        }
        // A device listed twice is unsealed twice and the later key replaces the earlier one.
        keys.insert_or_assign(*deviceId, SecureBytes::fromString(*key));
        // The text is overwritten only after SecureBytes has been built from it; in the reverse
        // order the stored key would be all zeros.
        std::fill(key->begin(), key->end(), '\0');
    }
    return keys;
}

void LoginUtil::DEPRECATED_RemoveDataKeys() {
    // With the list gone, DEPRECATED_GetDataKeysWithMasterKey returns an empty map although the
    // sealed items are still in the keychain.
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(kRegisteredDevicesKey);
    defaults->synchronize();
}

void LoginUtil::DEPRECATED_removePasswordAssociatedInformation() {
    deleteItem(kPasswordAccount);
    deleteItem(kTypeAccount);
    // Numbering starts at 1, so the accounts deleted end in "_1" and "_2".
    for (int64_t n = 1; n <= 2; ++n) {
        deleteItem(questionAccount(n));
        deleteItem(answerAccount(n));
    }
}

}  // namespace kestrin
