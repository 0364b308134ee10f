#include "store/FirstKeyFile.h"

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/MasterKeyManagement.h"
#include "platform/foundation/NSFileManager.h"
#include "store/ErrorManagement.h"
#include "store/PasswordClassMain.h"

namespace kestrin {

bool createFirstKeyFile(const std::filesystem::path& keyFile, const std::optional<std::string>& password,
                        const std::optional<std::string>& passwordType, const std::string& context) {
    if (platform::NSFileManager::fileExistsAtPath(keyFile)) {
        ErrorManagement::displayCriticalError(PasswordClassMain::errorKeyFileAlreadyExists(keyFile.string()), context);
        return false;
    }
    std::optional<SecureBytes> masterKey =
        MasterKeyManagement::sharedInstance()->generateKeyDataWithPassword(password, passwordType);
    if (!masterKey) return false;
    auto dataKeys = DataKeyFactory::sharedInstance();
    DataKeyFactory::KeyMap keys;
    keys.emplace(CryptoHelper::getDeviceID(), dataKeys->generateRandomKey());
    platform::Error error;
    if (!dataKeys->saveDataKeys(keys, masterKey->span(), keyFile, &error)) {
        ErrorManagement::displayCriticalError(error, context);
        return false;
    }
    return true;
}

}  // namespace kestrin
