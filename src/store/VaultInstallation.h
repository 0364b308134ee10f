#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace kestrin {

// What the device folder says about the vault, whatever the user defaults
// say: a vault is installed once its key file and its default store exist.
// A key file kept aside as damaged still counts as a key file, and a default
// store set aside by an interrupted replacement as a store: a damaged vault
// is reported, never taken for a device that has none. Main thread.
class VaultInstallation {
public:
    // The folder of the user stores ("Private Documents/UserContext" in Library).
    static std::filesystem::path storesFolder();
    // The default store's folder and its database.
    static std::filesystem::path defaultStoreFolder();
    static std::filesystem::path defaultStoreDatabase();
    // The folders a replacement set aside for the store folder `folder`
    // ("<folder>.replaced-<suffix>"), newest first.
    static std::vector<std::filesystem::path> setAsideCopiesOf(const std::filesystem::path& folder);

    // The main key file, or a damaged one kept aside ("keys.damaged...").
    static bool hasKeyFile();
    // A damaged main key file kept aside, if any.
    static std::optional<std::filesystem::path> keptAsideKeyFile();
    // The default store's database, or a folder set aside for it.
    static bool hasDefaultStore();
    static bool isInstalled() { return hasKeyFile() && hasDefaultStore(); }
};

}  // namespace kestrin
