/*
 * Maps a store, or the registry's decoy state, to one of two key files, and that file to its
 * passcode type. The upgrade builds on the second mapping, so a file is rewritten with the type it
 * is looked up by. The checking and rewriting themselves are left to KeyFileUpgrade.
 */
#include "store/VaultKeyFile.h"

#include "crypto/KeyFileUpgrade.h"
#include "crypto/PasswordTypes.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassFake.h"

namespace kestrin {

namespace fs = std::filesystem;

fs::path VaultKeyFile::currentKeyFile(const ContextManagement& registry) {
    // The decoy state of the stores says which vault is meant.
    return registry.fakeSafeState() ? EncFileManagement::fileAppFakeKeys() : EncFileManagement::fileAppKeys();
}

fs::path VaultKeyFile::keyFileForContext(const ContextObject* store, const ContextManagement& registry) {
    // A null store becomes a missing name, which selects the current key file.
    return keyFileForContextNamed(store ? std::optional<std::string>(store->name()) : std::nullopt, registry);
}

fs::path VaultKeyFile::keyFileForContextNamed(const std::optional<std::string>& storeName,
                                              const ContextManagement& registry) {
    // Only a missing name consults the registry. A named store other than the decoy gets the main
    // key file even while the decoy state is on.
    if (!storeName) return currentKeyFile(registry);
    return *storeName == ContextManagement::kFakeContextName ? EncFileManagement::fileAppFakeKeys()
                                                             : EncFileManagement::fileAppKeys();
}

std::optional<std::string> VaultKeyFile::passwordTypeForKeyFile(const fs::path& keyFile) {
    // Paths compare by their text, not by the file they reach, so pass the path as
    // EncFileManagement gives it. Another spelling of the decoy file's path would get the main
    // type.
    if (keyFile == EncFileManagement::fileAppFakeKeys())
        if (auto decoyType = PasswordClass::fakePassword()->passwordType()) return decoyType;
    return PasswordTypes::mainPasswordType();
}

bool VaultKeyFile::needUpgradeCryptoToVersion3(const fs::path& keyFile) {
    return KeyFileUpgrade::needUpgradeCryptoToVersion3(keyFile);
}

bool VaultKeyFile::upgradeIfPending(const DataKeyFactory& keys, const fs::path& keyFile,
                                    const std::optional<std::string>& password, const std::string& storeName) {
    // False here means nothing was pending, and the call below can also answer false, so callers
    // cannot tell the two apart from the result alone.
    if (!KeyFileUpgrade::needUpgradeCryptoToVersion3(keyFile)) return false;
    return KeyFileUpgrade::upgradeCryptoManagementToVersion3(keys, keyFile, password, passwordTypeForKeyFile(keyFile),
                                                             storeName);
}

}  // namespace kestrin
