#include "store/FirstKeyFile.h"

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/DeviceIdentifier.h"
#include "crypto/MasterKeyManagement.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/PasswordClassMain.h"

namespace kestrin {

bool createFirstKeyFile(const DataKeyFactory& dataKeys, const std::filesystem::path& keyFile, const std::optional<std::string>& password,
                        const std::optional<std::string>& passwordType, const std::string& context) {
    if (platform::NSFileManager::fileExistsAtPath(keyFile)) {
        ErrorManagement::displayCriticalError(PasswordClassMain::errorKeyFileAlreadyExists(keyFile.string()), context);
        return false;
    }
    std::optional<SecureBytes> masterKey = MasterKeyManagement::generateKeyDataWithPassword(password, passwordType);
    if (!masterKey) return false;
    const std::string deviceID = CryptoHelper::getDeviceID();
    DataKeyFactory::KeyMap keys;
    keys.emplace(deviceID, dataKeys.generateRandomKey());
    platform::Error error;
    // The identifier salts the master key: a copy of it is kept before the key
    // file exists, so that a lost user default can be recovered from it. A
    // failure here is mended at a later launch (the key file names this device).
    // A new main vault keeps its own passcode type there, never the one of a
    // vault whose copy is still in place.
    const bool mainVault = keyFile == EncFileManagement::fileAppKeys();
    if (!(mainVault ? DeviceIdentifier::keepPasswordType(passwordType, &error) : DeviceIdentifier::keepCopy(deviceID, &error)))
        DDLogError("The device identifier could not be kept beside the key files: {}", error.localizedDescription());
    if (!dataKeys.saveDataKeys(keys, masterKey->span(), keyFile, &error)) {
        ErrorManagement::displayCriticalError(error, context);
        return false;
    }
    return true;
}

}  // namespace kestrin
