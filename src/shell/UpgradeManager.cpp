/*
 * Gathers the upgrade steps behind static functions that keep no state of their own. Calls on key
 * files, flags and item encryption are passed to their own classes, with the vault's stores or
 * data keys added where needed, so the vault must exist first. The smart view and cache steps are
 * carried out here: a user default records the first, while the second relies on what is still in
 * the old folder.
 */
#include "shell/UpgradeManager.h"

#include <system_error>

#include "items/ItemEncryptionUpgrade.h"
#include "items/SmartViewFactory.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ContextUpgradeFlags.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"
#include "store/VaultKeyFile.h"

namespace kestrin {

namespace fs = std::filesystem;

// ---- Key file ----

fs::path UpgradeManager::keyFileForContext(const ContextObject* store) {
    return VaultKeyFile::keyFileForContext(store, *Vault::app()->stores());
}

std::optional<std::string> UpgradeManager::passwordTypeForKeyFile(const fs::path& keyFile) {
    return VaultKeyFile::passwordTypeForKeyFile(keyFile);
}

bool UpgradeManager::needUpgradeCryptoToVersion3ForContext(const ContextObject* store) {
    return VaultKeyFile::needUpgradeCryptoToVersion3(keyFileForContext(store));
}

bool UpgradeManager::upgradeCryptoManagementToVersion3ForContext(const ContextObject* store,
                                                                 const std::optional<std::string>& password) {
    // A null store is accepted here and goes on with an empty name.
    return VaultKeyFile::upgradeIfPending(*Vault::app()->dataKeys(), keyFileForContext(store), password,
                                          store ? store->name() : std::string());
}

// ---- Per-store flags ----

platform::Value UpgradeManager::propertyOfContext(const ContextObject& store) {
    return ContextUpgradeFlags::propertyOfContext(store);
}

bool UpgradeManager::savePropertyOfContext(const ContextObject& store, const platform::Value& properties) {
    return ContextUpgradeFlags::savePropertyOfContext(store, properties);
}

bool UpgradeManager::needUpgradeForKey(const std::string& key, const ContextObject& store) {
    return ContextUpgradeFlags::needUpgradeForKey(key, store);
}

bool UpgradeManager::setUpgradeDoneForKey(const std::string& key, const ContextObject& store) {
    return ContextUpgradeFlags::setUpgradeDoneForKey(key, store);
}

// ---- Item encryption ----

bool UpgradeManager::needUpgradeItemEncryptionToVersion3ForContext(const ContextObject& store) {
    return ItemEncryptionUpgrade::needUpgradeItemEncryptionToVersion3ForContext(store);
}

bool UpgradeManager::upgradeItemEncryptionToVersion3ForContext(const std::shared_ptr<ContextObject>& store) {
    // A null store answers false, the same as an upgrade that is not done.
    return store && ItemEncryptionUpgrade::upgradeItemEncryptionToVersion3ForContext(store);
}

// ---- Smart views ----

void UpgradeManager::upgradeHardCodedSmartViewsToDynamicSmartViewsIfNecessary() {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    if (defaults->boolForKey(kSmartViewsUpgradeKey)) return;
    // The mark is written only once the view exists, so a failure is tried again.
    if (!SmartViewFactory(Vault::app()).createSmartViewAll()) {
        DDLogError("the stored smart view All could not be created");
        return;
    }
    defaults->setBool(true, kSmartViewsUpgradeKey);
    defaults->synchronize();
}

// ---- Cached files ----

bool UpgradeManager::needToMoveCachedFilesToSharedContainer() {
    std::error_code error;
    // Only the default store's entry counts, so other entries left behind do not ask for a move.
    // The error argument turns a failed check into false instead of an exception.
    return fs::exists(EncFileManagement::DEPRECATED_dirCache() / ContextManagement::kDefaultContextName, error);
}

size_t UpgradeManager::moveCacheFilesToSharedContainer() {
    const fs::path source = EncFileManagement::DEPRECATED_dirCache();
    const std::optional<fs::path> target = EncFileManagement::dirCache();
    if (!target) {
        DDLogError("the shared cache folder is not available: nothing moved");
        return 0;
    }
    std::error_code error;
    std::vector<fs::path> entries;
    // The names are collected before anything is renamed, because changing a folder during its
    // iteration leaves open which entries are seen. A missing source folder sets the error at
    // once, and the result is 0.
    for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error))
        if (it->path().filename() != kSnapshotsFolderName) entries.push_back(it->path());
    size_t moved = 0;
    for (const auto& entry : entries) {
        const fs::path destination = *target / entry.filename();
        // Set when the check itself fails; the entry then stays too, since a rename could replace
        // an existing file.
        std::error_code taken;
        // A name already used in the shared cache is never replaced.
        if (fs::exists(destination, taken) || taken) continue;
        std::error_code failed;
        // Moves a folder with its contents in one step, but fails between different file systems,
        // in which case the entry stays.
        fs::rename(entry, destination, failed);
        if (failed) {
            DDLogWarn("the cached entry {} was not moved: {}", entry.filename().string(), failed.message());
            continue;
        }
        ++moved;
    }
    // With entries A, B and the snapshots folder, and B already present in the target, only A
    // moves and the answer is 1.
    return moved;
}

}  // namespace kestrin
