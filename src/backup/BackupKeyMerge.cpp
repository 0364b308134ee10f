/*
 * Merges the data keys of a backup into the key file that a store reads, and loads that file
 * afterwards. The older key files take one extra step: they are first opened with a digest of the
 * backup password, and the resulting map then goes through the same merge. Both paths need the
 * vault's master key in memory and answer false without it.
 */
#include "backup/BackupKeyMerge.h"

#include "crypto/CryptoHelper.h"
#include "crypto/CryptoSettings.h"
#include "crypto/DataKeyManagement.h"
#include "crypto/MasterKeyManagement.h"
#include "crypto/NSError+Encryption.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"

namespace kestrin {

// The name alone is not enough for the test store: without a key file of its own it falls through
// to the app key file at the end.
std::filesystem::path BackupKeyMerge::keyFileForContext(const ContextObject& context) {
    if (context.name() == ContextManagement::kTestContextName && context.dataKeyUniqueFile())
        return *context.dataKeyUniqueFile();
    if (context.name() == ContextManagement::kFakeContextName) return EncFileManagement::fileAppFakeKeys();
    return EncFileManagement::fileAppKeys();
}

bool BackupKeyMerge::mergeKeys(const DataKeyFactory::KeyMap& keys, const std::shared_ptr<ContextObject>& context) {
    if (!context) return false;
    return mergeKeysIntoFile(keys, keyFileForContext(*context));
}

// An empty map is refused before the file is touched, so true means that there were keys to merge
// and that the file was loaded afterwards.
bool BackupKeyMerge::mergeKeysIntoFile(const DataKeyFactory::KeyMap& keys, const std::filesystem::path& path) {
    if (keys.empty()) return false;
    const auto vault = Vault::app();
    const auto masterKey = vault->masterKeys()->masterKey();
    if (!masterKey || masterKey->empty()) return false;
    const auto& factory = vault->dataKeys();
    platform::Error error;
    if (!factory->mergeDataKeyAtPath(path, masterKey->span(), keys, &error)) {
        // Domain and code are compared together, because a code is unique only within its domain.
        // Any other error ends the merge before the load.
        const bool conflictOnly = error.domain == Encryption::ZMErrorDomain && error.code == Encryption::ZMErrorKeyConflictingForDevice;
        if (!conflictOnly) return false;
        // The other keys were merged and saved; the known device keeps its key.
        DDLogWarn("backup: a device of the backup already has another key here: {}", error.localizedDescription());
    }
    return factory->loadDataKeyAtPath(path, masterKey->span());
}

std::optional<DataKeyFactory::KeyMap> BackupKeyMerge::openOlderKeyFile(const std::filesystem::path& source,
                                                                       const std::string& password) {
    // The digest is key material: wiped when done.
    std::string digestText = Vault::app()->cipher()->sha256(password);
    const SecureBytes digest = SecureBytes::fromString(digestText);
    auto found = DataKeyManagement::DEPRECATED_getDataKeysFromFileAtPath(source, digestText);
    // An empty map counts as a failure like a missing one, so the next reader still gets its turn.
    if (!found || found->empty()) found = DataKeyFactory::getDataKeysFromFileAtPath(source, digest.span());
    if (!found || found->empty())
        found = DataKeyManagement::DEPRECATED_getDataKeysFromFileAtPath(source, CryptoSettings::legacyBackupKey());
    // Both readers that take the text have run by now, and the wipe stands before either return.
    secureZero(digestText.data(), digestText.size());
    if (!found || found->empty()) return std::nullopt;
    return found;
}

bool BackupKeyMerge::mergeOlderKeyFileIntoFile(const std::filesystem::path& source, const std::string& password,
                                               const std::filesystem::path& keyFile) {
    // Checked before the file is opened, so a locked vault is not logged as a password that does
    // not fit.
    const auto masterKey = Vault::app()->masterKeys()->masterKey();
    if (!masterKey || masterKey->empty()) return false;
    const auto keys = openOlderKeyFile(source, password);
    if (!keys) {
        DDLogWarn("backup: the key file of the backup does not open with its password");
        return false;
    }
    return mergeKeysIntoFile(*keys, keyFile);
}

}  // namespace kestrin
