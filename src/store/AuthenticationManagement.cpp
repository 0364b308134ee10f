#include "store/AuthenticationManagement.h"

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/KeyFile.h"
#include "crypto/MasterKeyManagement.h"
#include "crypto/PasswordTypes.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/MutexLock.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/ProcessServices.h"
#include "store/Vault.h"
#include "store/VaultKeyFile.h"

namespace kestrin {

namespace {

constexpr const char* kPriorKey = "prior";

// The key file of the current decoy state.
std::filesystem::path currentStateKeyFile(const ContextManagement& registry) {
    return VaultKeyFile::currentKeyFile(registry);
}

platform::Error damageError(const std::string& message, const std::optional<std::filesystem::path>& path) {
    platform::Value info;
    info.set(platform::NSLocalizedDescriptionKey, message);
    if (path) info.set("NSFilePath", path->string());
    return platform::Error(platform::NSCocoaErrorDomain, platform::NSFileReadCorruptFileError, std::move(info));
}

// Whether a store of the current vault holds an item or a category sealed for the device.
bool storesHoldValuesSealedFor(const ContextManagement& registry, const std::string& deviceID) {
    auto sealedFor = platform::NSPredicate::predicateWithFormat("ENCRYPT_DEVICE == %@", {platform::Value(deviceID)});
    for (const auto& store : registry.userAvailableFileContext())
        if (ContextManagement::itemCountInContext(*store, sealedFor) > 0 ||
            ContextManagement::categoryCountInContext(*store, sealedFor) > 0)
            return true;
    return false;
}

// Why the vault that the passcode opened cannot be shown whole: its database
// was found damaged when it was opened, or the key file lost this device's
// entry although the vault holds values sealed with it. A device that joined
// with another device's keys has no entry of its own and nothing sealed for it.
std::optional<platform::Error> damageOfCurrentVault(const ContextManagement& registry,
                                                    const DataKeyFactory::KeyMap& keys) {
    const std::string vault =
        registry.fakeSafeState() ? ContextManagement::kFakeContextName : ContextManagement::kDefaultContextName;
    if (registry.isDatabaseDamaged(vault)) return damageError(ContextManagement::kDamagedDatabaseMessage, std::nullopt);
    const std::string device = CryptoHelper::getDeviceID();
    if (!keys.count(device) && storesHoldValuesSealedFor(registry, device))
        return damageError(AuthenticationManagement::kDamagedKeyFileMessage, currentStateKeyFile(registry));
    return std::nullopt;
}

}  // namespace

AuthenticationManagement::AuthenticationManagement(std::shared_ptr<MasterKeyManagement> masterKeys,
                                                   std::shared_ptr<DataKeyFactory> dataKeys)
    : masterKeys_(std::move(masterKeys)), dataKeys_(std::move(dataKeys)) {}

bool AuthenticationManagement::hasKeysInMemory() const {
    const MasterKeyManagement::Key masterKey = masterKeys_->masterKey();
    const DataKeyFactory::Keys keys = dataKeys_->availableKeys();
    return masterKey && !masterKey->empty() && keys && !keys->empty();
}

bool AuthenticationManagement::isAuthenticated() {
    platform::assertMainQueue();
    // Asked per picture of a list: the two key holders straight, no vault made.
    return ProcessServices::get().authentication->hasKeysInMemory();
}

bool AuthenticationManagement::isAuthenticatedForContext(const ContextObject& store) {
    platform::assertMainQueue();
    if (store.name() == ContextManagement::kConfigContextName) return true;
    const auto vault = Vault::app();
    std::optional<std::filesystem::path> opened = vault->authentication()->keyFilePath();
    return opened && *opened == currentStateKeyFile(*vault->stores());
}

bool AuthenticationManagement::authenticateWithMainPassword(const std::optional<std::string>& password,
                                                            platform::Error* error) {
    platform::assertMainQueue();
    return authentificateForContext(Vault::app()->stores()->availableDefaultContext(), password, error);
}

bool AuthenticationManagement::authenticateWithFakePassword(const std::optional<std::string>& password,
                                                            platform::Error* error) {
    platform::assertMainQueue();
    return authentificateForContext(Vault::app()->stores()->availableFakeContext(), password, error);
}

bool AuthenticationManagement::authentificateForContext(const std::shared_ptr<ContextObject>& store,
                                                        const std::optional<std::string>& password,
                                                        platform::Error* error) {
    platform::assertMainQueue();
    if (!password || password->empty()) return false;
    // The store plays no part in the choice: the caller set the decoy state.
    const auto vault = Vault::app();
    const std::filesystem::path keyFile = currentStateKeyFile(*vault->stores());

    // A key file still in the legacy form is rewritten first, with the
    // passcode just typed (nothing changes for a wrong one).
    VaultKeyFile::upgradeIfPending(*vault->dataKeys(), keyFile, password, store ? store->name() : std::string());

    // The vault's master key is always derived with the main passcode's type,
    // also when the decoy code was typed.
    std::optional<SecureBytes> masterKey =
        MasterKeyManagement::generateKeyDataWithPassword(password, PasswordTypes::mainPasswordType());
    if (!masterKey) return false;
    const std::optional<platform::Value::Dictionary> stored = KeyFile::readDictionary(keyFile);
    return authenticateWithDerivedKey(*password, std::move(*masterKey), stored ? &*stored : nullptr, error);
}

bool AuthenticationManagement::authenticateWithDerivedKey(const std::string& password, SecureBytes masterKey,
                                                          const platform::Value::Dictionary* stored,
                                                          platform::Error* error) {
    platform::assertMainQueue();
    if (password.empty() || masterKey.empty()) return false;
    const auto vault = Vault::app();
    const auto& instance = vault->authentication();
    const std::filesystem::path keyFile = currentStateKeyFile(*vault->stores());
    // A missing key file yields no key: no passcode opens it.
    std::optional<DataKeyFactory::KeyMap> keys =
        stored ? DataKeyFactory::getDataKeysFromDictionary(*stored, masterKey.span()) : DataKeyFactory::KeyMap{};
    bool success = keys && !keys->empty();
    std::optional<platform::Error> damage;
    if (!success) {
        DDLogError("Error : DataKey cannot be loaded. User's authentification hasn't been done");
    } else if ((damage = damageOfCurrentVault(*vault->stores(), *keys))) {
        // The passcode is right, but the vault would open empty or unreadable.
        success = false;
        DDLogError("the vault cannot be opened: {}", damage->localizedDescription());
        ErrorManagement::displayCriticalError(*damage, kLoginErrorContext);
        platform::fail(error, *damage);
    } else {
        // Keys of an earlier login are wiped before anything replaces them.
        vault->install(std::move(*keys), std::move(masterKey), password, PasswordTypes::mainPasswordType());
        instance->setKeyFilePath(keyFile);
        vault->stores()->storeFactory()->generateTempMasterKeyAndSaltForAllContextWithPassword(password);
        instance->setIsLoggued(true);
    }
    instance->triggerChangeValueForKey(kIsAuthenticatedKey);
    return success;
}

bool AuthenticationManagement::logOut() {
    platform::assertMainQueue();
    const auto vault = Vault::app();
    const auto& instance = vault->authentication();
    instance->setKeyFilePath(std::nullopt);
    // The release wipes the temporary keys of the cloud kinds too.
    vault->release();
    instance->setIsLoggued(false);
    instance->triggerChangeValueForKey(kIsAuthenticatedKey);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kApplicationDidLockNotification);
    // The decrypted preview copies go; a backup being written stays.
    vault->files()->cleanTempFolderExceptBackupFiles();
    return true;
}

std::shared_ptr<platform::NotificationObserver> AuthenticationManagement::addObserverForKey(const std::string& key,
                                                                                          KeyObserver observer) {
    platform::assertMainQueue();
    return observers_.addObserverForName(key, this, [observer = std::move(observer)](const platform::NSNotification& n) {
        observer(n.name, n.userInfo[kPriorKey].boolOr(false));
    });
}

void AuthenticationManagement::triggerChangeValueForKey(const std::string& key) {
    platform::assertMainQueue();
    platform::Value prior;
    prior.set(kPriorKey, platform::Value(true));
    observers_.postNotificationName(key, this, prior);
    platform::Value after;
    after.set(kPriorKey, platform::Value(false));
    observers_.postNotificationName(key, this, after);
}

bool AuthenticationManagement::isLoggued() const {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    return isLoggued_;
}

void AuthenticationManagement::setIsLoggued(bool value) {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    isLoggued_ = value;
}

std::optional<std::filesystem::path> AuthenticationManagement::keyFilePath() const {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    return keyFilePath_;
}

void AuthenticationManagement::setKeyFilePath(const std::optional<std::filesystem::path>& path) {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    keyFilePath_ = path;
}

}  // namespace kestrin
