/*
 * Moves a key file from the legacy text master key to the current binary one when its passcode is
 * typed. The legacy check derives the old key and tries to read the file with it; the upgrade
 * repeats that check, derives both keys and lets DataKeyFactory re-encrypt the file.
 */
#include "crypto/KeyFileUpgrade.h"

#include "crypto/DataKeyFactory.h"
#include "crypto/DataKeyManagement.h"
#include "crypto/MasterKeyManagement.h"
#include "platform/log/DDLog.h"

namespace kestrin {

namespace {

// The legacy text master key, wiped when the holder goes.
struct WipedText {
    std::string text;
    // The destructor wipes on every return path, so callers need no cleanup of their own.
    ~WipedText() { secureZero(text.data(), text.size()); }
};

}  // namespace

bool KeyFileUpgrade::needUpgradeCryptoToVersion3(const std::filesystem::path& keyFile) {
    return !DataKeyFactory::isDataKeyVersion3OrMoreAtPath(keyFile);
}

bool KeyFileUpgrade::DEPRECATED_isPasswordGood(const std::optional<std::string>& password,
                                               const std::filesystem::path& keyFile) {
    if (!password) return false;
    WipedText key{MasterKeyManagement::DEPRECATED_generateKeyWithPassword(password)};
    if (key.text.empty()) return false;
    auto keys = DataKeyManagement::DEPRECATED_getDataKeysFromFileAtPath(keyFile, key.text);
    // The file stores no separate proof of the passcode here: reading at least one key is the
    // proof, so an empty result counts as a wrong passcode.
    return keys && !keys->empty();
}

bool KeyFileUpgrade::upgradeCryptoManagementToVersion3(const DataKeyFactory& keys, const std::filesystem::path& keyFile,
                                                       const std::optional<std::string>& password,
                                                       const std::optional<std::string>& passwordType,
                                                       const std::string& contextName) {
    // Checked before anything else, so a wrong passcode cannot reach the rewriting step.
    if (!DEPRECATED_isPasswordGood(password, keyFile)) return false;
    // The new key is derived before the file is touched; if that fails, the file stays in its
    // legacy form.
    std::optional<SecureBytes> newKey = MasterKeyManagement::generateKeyDataWithPassword(password, passwordType);
    if (!newKey) return false;
    WipedText oldKey{MasterKeyManagement::DEPRECATED_generateKeyWithPassword(password)};
    platform::Error error;
    const bool upgraded = keys.changeDataKeyEncryptionAtPathFromOldStringMasterKeyToNewMasterKeyError(
        keyFile, oldKey.text, newKey->span(), &error);
    DDLogInfo("{} context has been upgrade in 3.0 withSucess:{}", contextName, upgraded ? "YES" : "NO");
    return upgraded;
}

}  // namespace kestrin
