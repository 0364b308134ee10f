#include "auth/PasswordUtility.h"

#include "crypto/DataKeyFactory.h"
#include "crypto/KeyFileUpgrade.h"
#include "crypto/MasterKeyManagement.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"
#include "store/VaultKeyFile.h"

namespace kestrin {
namespace {

// The key file of the app's vault in its current decoy state.
std::filesystem::path currentKeyFile() { return VaultKeyFile::currentKeyFile(*Vault::app()->stores()); }

}  // namespace

bool PasswordUtility::isPasswordGood(const std::optional<std::string>& password,
                                     const std::optional<std::string>& passwordType,
                                     const std::shared_ptr<ContextObject>&) {
    // The current form first: a right code then costs one derivation and one
    // read of the key file. A key file still in the legacy form never opens
    // under the current master key, so the legacy check follows only then.
    if (isPasswordGoodNewGeneration(password, passwordType)) return true;
    return KeyFileUpgrade::needUpgradeCryptoToVersion3(currentKeyFile()) && DEPRECATED_isPasswordGood(password);
}

bool PasswordUtility::isPasswordGoodNewGeneration(const std::optional<std::string>& password,
                                                  const std::optional<std::string>& passwordType) {
    auto masterKey = MasterKeyManagement::generateKeyDataWithPassword(password, passwordType);
    if (!masterKey) return false;
    auto keys = DataKeyFactory::getDataKeysFromFileAtPath(EncFileManagement::fileAppKeys(),
                                                                            masterKey->span());
    return keys && !keys->empty();
}

bool PasswordUtility::DEPRECATED_isPasswordGood(const std::optional<std::string>& password) {
    return KeyFileUpgrade::DEPRECATED_isPasswordGood(password, currentKeyFile());
}

}  // namespace kestrin
