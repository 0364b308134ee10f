#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace kestrin {

class ContextObject;

// Brings data written by earlier versions to the current forms. Each upgrade
// is run by the code that first touches the data, tests cheaply whether it is
// still pending and marks itself done so that it runs once:
//  - the key file to the current crypto form: before a login or a passcode
//    change, with the passcode just typed (the work is VaultKeyFile's);
//  - the item encryption ("CryptoV3Upgrade" in the store's information file):
//    at each start of a store (the work is ItemEncryptionUpgrade's);
//  - the built-in smart views into stored ones (user default "smartViewsUpgrade");
//  - the app's cached files into the shared container, at launch.
// Main thread.
class UpgradeManager {
public:
    static constexpr const char* kSmartViewsUpgradeKey = "smartViewsUpgrade";
    // The cache entry that stays in the app's own cache folder.
    static constexpr const char* kSnapshotsFolderName = "Snapshots";

    // ---- Key file ----
    // The key file of a store and its passcode type, by the one rule the
    // login and the passcode change use too (see VaultKeyFile).
    static std::filesystem::path keyFileForContext(const ContextObject* store);
    static std::optional<std::string> passwordTypeForKeyFile(const std::filesystem::path& keyFile);
    // The store's key file is missing or still holds a value in the legacy form.
    static bool needUpgradeCryptoToVersion3ForContext(const ContextObject* store);
    // Rewrites the store's key file under the current master key when the
    // passcode passes the legacy check; a wrong passcode changes nothing. The
    // file is replaced atomically (0600) or left as it was. Answers whether it
    // was rewritten.
    static bool upgradeCryptoManagementToVersion3ForContext(const ContextObject* store,
                                                            const std::optional<std::string>& password);

    // ---- Per-store flags in "context-info.plist" ----
    // The information file's dictionary; an empty one without a file.
    static platform::Value propertyOfContext(const ContextObject& store);
    // Replaces the file atomically; NO (logged) when it could not be written.
    static bool savePropertyOfContext(const ContextObject& store, const platform::Value& properties);
    // YES only when the flag is present and NO.
    static bool needUpgradeForKey(const std::string& key, const ContextObject& store);
    // Sets the flag YES, keeping the file's other entries.
    static bool setUpgradeDoneForKey(const std::string& key, const ContextObject& store);

    // ---- Item encryption ----
    static bool needUpgradeItemEncryptionToVersion3ForContext(const ContextObject& store);
    // Moves every item whose key's two forms differ; marks the flag done only
    // when every item was moved (an item whose key is not in memory waits
    // for a later start). Answers whether it is done.
    static bool upgradeItemEncryptionToVersion3ForContext(const std::shared_ptr<ContextObject>& store);

    // ---- Smart views ----
    // Creates the stored smart view "All" once per installation.
    static void upgradeHardCodedSmartViewsToDynamicSmartViewsIfNecessary();

    // ---- Cached files ----
    // The app's own cache folder holds "FileContextDefault".
    static bool needToMoveCachedFilesToSharedContainer();
    // Moves every entry of the app's own cache folder but "Snapshots" under
    // the same name into the shared cache root; an entry that cannot be moved
    // (or whose name is taken there) stays and the others still move.
    // Answers how many entries moved.
    static size_t moveCacheFilesToSharedContainer();
};

}  // namespace kestrin
