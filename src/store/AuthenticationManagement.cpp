#include "store/AuthenticationManagement.h"

#include "crypto/DataKeyFactory.h"
#include "crypto/KeyFileUpgrade.h"
#include "crypto/MasterKeyManagement.h"
#include "crypto/PasswordTypes.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/EncFileManagement.h"

namespace kestrin {

namespace {

constexpr const char* kPriorKey = "prior";

// The key file of the current decoy state.
std::filesystem::path currentStateKeyFile() {
    return ContextManagement::sharedInstance()->fakeSafeState() ? EncFileManagement::fileAppFakeKeys()
                                                                : EncFileManagement::fileAppKeys();
}

// Wipes the master key, the data keys and every store's master key.
void wipeLoadedKeys() {
    MasterKeyManagement::sharedInstance()->unloadMasterKeyFromMemory();
    ContextManagement::sharedInstance()->unloadAllContextsMasterKey();
    DataKeyFactory::sharedInstance()->removeDataKeyFromMemory();
}

}  // namespace

std::shared_ptr<AuthenticationManagement> AuthenticationManagement::sharedInstance() {
    static std::shared_ptr<AuthenticationManagement> instance = std::make_shared<AuthenticationManagement>();
    return instance;
}

bool AuthenticationManagement::isAuthenticated() {
    MasterKeyManagement::Key masterKey = MasterKeyManagement::sharedInstance()->masterKey();
    DataKeyFactory::Keys keys = DataKeyFactory::sharedInstance()->availableKeys();
    return masterKey && !masterKey->empty() && keys && !keys->empty();
}

bool AuthenticationManagement::isAuthenticatedForContext(const ContextObject& store) {
    if (store.name() == ContextManagement::kConfigContextName) return true;
    std::optional<std::filesystem::path> opened = sharedInstance()->keyFilePath();
    return opened && *opened == currentStateKeyFile();
}

bool AuthenticationManagement::authenticateWithMainPassword(const std::optional<std::string>& password) {
    return authentificateForContext(ContextManagement::sharedInstance()->availableDefaultContext(), password);
}

bool AuthenticationManagement::authenticateWithFakePassword(const std::optional<std::string>& password) {
    return authentificateForContext(ContextManagement::sharedInstance()->availableFakeContext(), password);
}

bool AuthenticationManagement::authentificateForContext(const std::shared_ptr<ContextObject>& store,
                                                        const std::optional<std::string>& password) {
    if (!password || password->empty()) return false;
    auto instance = sharedInstance();
    // The store plays no part in the choice: the caller set the decoy state.
    const std::filesystem::path keyFile = currentStateKeyFile();
    const std::optional<std::string> mainType = PasswordTypes::mainPasswordType();

    if (KeyFileUpgrade::needUpgradeCryptoToVersion3(keyFile))
        KeyFileUpgrade::upgradeCryptoManagementToVersion3(keyFile, password, mainType,
                                                          store ? store->name() : std::string());

    // The vault's master key is always derived with the main passcode's type,
    // also when the decoy code was typed.
    std::optional<SecureBytes> masterKey =
        MasterKeyManagement::sharedInstance()->generateKeyDataWithPassword(password, mainType);
    if (!masterKey) return false;

    auto dataKeys = DataKeyFactory::sharedInstance();
    std::optional<DataKeyFactory::KeyMap> keys = dataKeys->getDataKeysFromFileAtPath(keyFile, masterKey->span());
    const bool success = keys && !keys->empty();
    if (!success) {
        DDLogError("Error : DataKey cannot be loaded. User's authentification hasn't been done");
    } else {
        // Keys of an earlier login are wiped before anything replaces them.
        wipeLoadedKeys();
        dataKeys->setAvailableKeys(std::make_shared<const DataKeyFactory::KeyMap>(std::move(*keys)));
        instance->setKeyFilePath(keyFile);
        MasterKeyManagement::sharedInstance()->setMasterKey(std::move(*masterKey));
        ContextManagement::sharedInstance()->loadAllContextsMasterKeyWithUserPassword(*password);
        ContextObjectFactory::sharedInstance()->generateTempMasterKeyAndSaltForAllContextWithPassword(*password);
        instance->setIsLoggued(true);
    }
    instance->triggerChangeValueForKey(kIsAuthenticatedKey);
    return success;
}

bool AuthenticationManagement::logOut() {
    auto instance = sharedInstance();
    instance->setKeyFilePath(std::nullopt);
    wipeLoadedKeys();
    instance->setIsLoggued(false);
    ContextObjectFactory::sharedInstance()->removeAllTempMasterKeyAndSalt();
    instance->triggerChangeValueForKey(kIsAuthenticatedKey);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kApplicationDidLockNotification);
    // The decrypted preview copies go; a backup being written stays.
    EncFileManagement::sharedInstance()->cleanTempFolderExceptBackupFiles();
    return true;
}

std::shared_ptr<platform::NotificationObserver> AuthenticationManagement::addObserverForKey(const std::string& key,
                                                                                          KeyObserver observer) {
    return observers_.addObserverForName(key, this, [observer = std::move(observer)](const platform::NSNotification& n) {
        observer(n.name, n.userInfo[kPriorKey].boolOr(false));
    });
}

void AuthenticationManagement::triggerChangeValueForKey(const std::string& key) {
    platform::Value prior;
    prior.set(kPriorKey, platform::Value(true));
    observers_.postNotificationName(key, this, prior);
    platform::Value after;
    after.set(kPriorKey, platform::Value(false));
    observers_.postNotificationName(key, this, after);
}

bool AuthenticationManagement::isLoggued() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return isLoggued_;
}

void AuthenticationManagement::setIsLoggued(bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    isLoggued_ = value;
}

std::optional<std::filesystem::path> AuthenticationManagement::keyFilePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return keyFilePath_;
}

void AuthenticationManagement::setKeyFilePath(const std::optional<std::filesystem::path>& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    keyFilePath_ = path;
}

}  // namespace kestrin
