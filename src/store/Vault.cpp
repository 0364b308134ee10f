#include "store/Vault.h"

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/MasterKeyManagement.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/ContextObjectFactory.h"
#include "store/EncFileManagement.h"
#include "store/ProcessServices.h"
#include "store/VaultFileSystem.h"

namespace kestrin {

namespace {

// A vault of its own derives its master key with the default passcode type:
// the main type is a setting of the device, not of a folder.
const std::optional<std::string> kOwnPasscodeType;

}  // namespace

std::shared_ptr<Vault> Vault::app() {
    // The last one made is answered again while it is held and its registry
    // is still the app's; it is held weakly, so a reset registry never
    // outlives its last user because of it.
    static platform::Mutex mutex;
    static std::weak_ptr<Vault> last KESTRIN_GUARDED_BY(mutex);
    // The vault is made outside the lock: making the registry may make the
    // app's vault.
    std::shared_ptr<Vault> held;
    {
        platform::MutexLock lock(mutex);
        held = last.lock();
    }
    if (held && held->holdsCurrentRegistry()) return held;
    auto made = std::make_shared<Vault>(AppTag{});
    platform::MutexLock lock(mutex);
    last = made;
    return made;
}

bool Vault::holdsCurrentRegistry() const {
    return registryGeneration_ == ContextManagement::sharedInstanceGeneration();
}

Vault::Vault(AppTag)
    : fileSystem_(VaultFileSystem::device()),
      dataKeys_(ProcessServices::get().dataKeys),
      masterKeys_(ProcessServices::get().masterKeys),
      cipher_(ProcessServices::get().cipher),
      files_(ProcessServices::get().files),
      authentication_(ProcessServices::get().authentication),
      registryGeneration_(ContextManagement::sharedInstanceGeneration()),
      stores_(ContextManagement::sharedInstance()) {}

Vault::Vault(const std::filesystem::path& root, std::shared_ptr<VaultFileSystem> fileSystem)
    : root_(root),
      fileSystem_(fileSystem ? std::move(fileSystem) : VaultFileSystem::device()),
      dataKeys_(std::make_shared<DataKeyFactory>(root / EncFileManagement::kUserKeysName /
                                                 EncFileManagement::kMainKeyFileName)),
      masterKeys_(std::make_shared<MasterKeyManagement>(dataKeys_)),
      cipher_(std::make_shared<CryptoHelper>()),
      files_(std::make_shared<EncFileManagement>(dataKeys_)),
      authentication_(std::make_shared<AuthenticationManagement>(masterKeys_, dataKeys_)),
      stores_(std::make_shared<ContextManagement>(dataKeys_)) {
    dataKeys_->setKeyFileWriter(VaultFileSystem::keyFileWriter(fileSystem_));
    platform::NSFileManager::createDirectoryAtPath(storesFolder());
}

Vault::~Vault() {
    // The app's keys are the process's: only the lock wipes them.
    if (!root_.empty()) release();
}

std::filesystem::path Vault::keyFilePath() const { return dataKeys_->keyFilePath(); }

std::filesystem::path Vault::storesFolder() const {
    if (root_.empty()) return EncFileManagement::dirLocalContainer().value_or(std::filesystem::path());
    return root_ / EncFileManagement::kUserContextName;
}

bool Vault::createKeyFile(const std::string& passcode, platform::Error* error) {
    const std::filesystem::path keyFile = keyFilePath();
    if (platform::NSFileManager::fileExistsAtPath(keyFile))
        return platform::fail(error, platform::NSFileManager::posixError(EEXIST, keyFile));
    std::optional<SecureBytes> masterKey = MasterKeyManagement::generateKeyDataWithPassword(passcode, kOwnPasscodeType);
    if (!masterKey) return platform::fail(error, platform::NSFileManager::posixError(EINVAL, keyFile));
    DataKeyFactory::KeyMap keys;
    keys.emplace(CryptoHelper::getDeviceID(), dataKeys_->generateRandomKey());
    return dataKeys_->saveDataKeys(keys, masterKey->span(), keyFile, error);
}

bool Vault::unlock(const std::string& passcode) {
    platform::assertMainQueue();
    std::optional<SecureBytes> masterKey = MasterKeyManagement::generateKeyDataWithPassword(passcode, kOwnPasscodeType);
    if (!masterKey) return false;
    std::optional<DataKeyFactory::KeyMap> keys =
        DataKeyFactory::getDataKeysFromFileAtPath(keyFilePath(), masterKey->span());
    if (!keys || keys->empty()) return false;
    install(std::move(*keys), std::move(*masterKey), passcode, kOwnPasscodeType);
    return true;
}

void Vault::install(DataKeyFactory::KeyMap keys, SecureBytes masterKey, const std::string& passcode,
                    const std::optional<std::string>& passcodeType) {
    platform::assertMainQueue();
    // Keys held before are wiped before anything replaces them; the
    // temporary keys of a cloud store being installed stay until the lock.
    wipeKeys();
    dataKeys_->setAvailableKeys(std::make_shared<const DataKeyFactory::KeyMap>(std::move(keys)));
    masterKeys_->setMasterKey(std::move(masterKey));
    // The stores salted with the device identifier (the local and the decoy
    // store) take the master key itself: the same derivation.
    const MasterKeyManagement::Key installed = masterKeys_->masterKey();
    const ContextObject::DerivedKey derived{
        CryptoHelper::getDeviceID(), MasterKeyManagement::iterationsNbForPasswordType(passcodeType), installed->span()};
    stores_->loadAllContextsMasterKeyWithUserPassword(passcode, &derived);
}

bool Vault::isUnlocked() const {
    const MasterKeyManagement::Key masterKey = masterKeys_->masterKey();
    const DataKeyFactory::Keys keys = dataKeys_->availableKeys();
    return masterKey && !masterKey->empty() && keys && !keys->empty();
}

void Vault::wipeKeys() {
    masterKeys_->unloadMasterKeyFromMemory();
    stores_->unloadAllContextsMasterKey();
    dataKeys_->removeDataKeyFromMemory();
}

void Vault::release() {
    wipeKeys();
    stores_->storeFactory()->removeAllTempMasterKeyAndSalt();
}

}  // namespace kestrin
