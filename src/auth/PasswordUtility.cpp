#include "auth/PasswordUtility.h"

#include "crypto/DataKeyFactory.h"
#include "crypto/KeyFileUpgrade.h"
#include "crypto/MasterKeyManagement.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"

namespace kestrin {
namespace {

std::filesystem::path currentKeyFile() {
    return ContextManagement::sharedInstance()->fakeSafeState() ? EncFileManagement::fileAppFakeKeys()
                                                                : EncFileManagement::fileAppKeys();
}

}  // namespace

bool PasswordUtility::isPasswordGood(const std::optional<std::string>& password,
                                     const std::optional<std::string>& passwordType,
                                     const std::shared_ptr<ContextObject>&) {
    if (KeyFileUpgrade::needUpgradeCryptoToVersion3(currentKeyFile())) return DEPRECATED_isPasswordGood(password);
    return isPasswordGoodNewGeneration(password, passwordType);
}

bool PasswordUtility::isPasswordGoodNewGeneration(const std::optional<std::string>& password,
                                                  const std::optional<std::string>& passwordType) {
    auto masterKey = MasterKeyManagement::sharedInstance()->generateKeyDataWithPassword(password, passwordType);
    if (!masterKey) return false;
    auto keys = DataKeyFactory::sharedInstance()->getDataKeysFromFileAtPath(EncFileManagement::fileAppKeys(),
                                                                            masterKey->span());
    return keys && !keys->empty();
}

bool PasswordUtility::DEPRECATED_isPasswordGood(const std::optional<std::string>& password) {
    return KeyFileUpgrade::DEPRECATED_isPasswordGood(password, currentKeyFile());
}

}  // namespace kestrin
