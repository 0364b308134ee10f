#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kestrin {

class ContextManagement;
class ContextObject;
class DataKeyFactory;

// The one rule that names the key file of the vault, and the upgrade of a key
// file still in the legacy form, for every caller: the login, the passcode
// checks and change, and the data upgrades. "fakekeys" holds the keys of the
// decoy store and is sealed with the decoy slot's passcode type; "keys" holds
// those of every other store, sealed with the main type. Main thread.
class VaultKeyFile {
public:
    // The key file of the vault open now: the decoy state of `registry` decides.
    static std::filesystem::path currentKeyFile(const ContextManagement& registry);
    // "fakekeys" for the decoy store, "keys" for any other store; without a
    // store, the current key file of `registry`.
    static std::filesystem::path keyFileForContext(const ContextObject* store, const ContextManagement& registry);
    static std::filesystem::path keyFileForContextNamed(const std::optional<std::string>& storeName,
                                                        const ContextManagement& registry);
    // The passcode type a key file is sealed with: the decoy slot's type for
    // "fakekeys" (the main type when it has none), the main type otherwise.
    static std::optional<std::string> passwordTypeForKeyFile(const std::filesystem::path& keyFile);

    // YES when the key file is missing or still holds a value in the legacy form.
    static bool needUpgradeCryptoToVersion3(const std::filesystem::path& keyFile);
    // When the key file is pending and the passcode passes the legacy check,
    // rewrites it under the current master key of the passcode and the file's
    // type (passwordTypeForKeyFile), through the writer of `keys`. The file is replaced atomically (0600) or
    // left byte for byte as it was; a wrong passcode changes nothing. Logs the
    // outcome with `storeName`. Answers whether it was rewritten.
    static bool upgradeIfPending(const DataKeyFactory& keys, const std::filesystem::path& keyFile,
                                 const std::optional<std::string>& password, const std::string& storeName);
};

}  // namespace kestrin
