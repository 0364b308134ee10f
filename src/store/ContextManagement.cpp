/*
 * Keeps the open stores in a registry by name, and opens, lists, unlocks, synchronises and erases
 * them. An opening enters the store's coordinator as not started, opens the database, registers
 * the context and only then marks the entry started; a failure takes the entry out again. Lookups
 * and lists read that registry alone, and the lists show either the decoy store or the other ones,
 * depending on fakeSafeState_. The registry, the damaged names, the two models and that flag are
 * guarded by mutex_ and used on the main queue. The mutex is released before stores load keys or
 * save, and before errors are shown.
 */
#include "store/ContextManagement.h"

#include <algorithm>
#include <atomic>

#include "crypto/CoreSingletons.h"
#include "crypto/DataKeyFactory.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"
#include "platform/coredata/SQLiteConnectionsOpenedAhead.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Singleton.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject+Keys.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/StoreStartDelegate.h"
#include "store/NSURL+file_information.h"
#include "store/PasswordClassFake.h"
#include "store/ProcessServices.h"
#include "store/RemoteContextKind.h"
#include "store/StoreDataModel.h"
#include "store/VaultInstallation.h"

namespace kestrin {

namespace fs = std::filesystem;
using platform::NSFileManager;

namespace {

// The store's options, and for a database that exists already the demand to
// open it as it is: an existing vault is never created again as an empty one.
platform::Value existingStoreOptions(const ContextObject& store, const fs::path& path) {
    platform::Value options = store.storeOptions();
    // A store opened for the first time has no file yet and must be free to create one, so the
    // demand is set only for a file that exists. Should the file vanish between this check and the
    // opening, the opening fails instead of making an empty database.
    if (file_information::fileExist(path)) options.set(platform::NSPersistentStoreExistingFileOnlyOption, true);
    return options;
}

// Both parts are compared because an error code has a meaning only within its domain.
bool isDamagedDatabaseError(const platform::Error& error) {
    return error.domain == platform::NSCocoaErrorDomain && error.code == platform::NSFileReadCorruptFileError;
}

// What the user reads about a damaged database; the file and the reason stay in the user info.
platform::Error damagedDatabaseError(const std::string& cause, const fs::path& path) {
    // The error carries the same domain and code that isDamagedDatabaseError looks for, so a
    // missing database and a corrupt one look alike to whoever receives it.
    platform::Value info;
    info.set(platform::NSLocalizedDescriptionKey, ContextManagement::kDamagedDatabaseMessage);
    info.set("NSFilePath", path.string());
    info.set("NSUnderlyingError", cause);
    return platform::Error(platform::NSCocoaErrorDomain, platform::NSFileReadCorruptFileError, std::move(info));
}

// The default store of an installed vault (its key file exists) has lost its
// database: the store's set-up made an empty database before any key file.
// So has the decoy store of a decoy safe in use (its key file exists and the
// safe is on): the decoy safe is removed with its store, and set up again
// with its store opened before it is turned on.
bool isMissingVaultDatabase(const ContextObject& store, const fs::path& path) {
    // Without the vault's key file a missing database is just a first start, and the opening may
    // create it.
    if (file_information::fileExist(path) || !VaultInstallation::hasKeyFile()) return false;
    if (store.name() == ContextManagement::kDefaultContextName) return true;
    // With the decoy's key file present but the safe turned off, the answer is false and a new
    // database may be made. The password object is built only when the name and the key file
    // already match.
    return store.name() == ContextManagement::kFakeContextName &&
           file_information::fileExist(EncFileManagement::fileAppFakeKeys()) && PasswordClassFake().isFakeSafeAvailable();
}

// The counter is built at its first use, whatever the order in which static objects are set up. It
// is atomic because it can be read without the main queue, unlike the registry.
std::atomic<std::uint64_t>& sharedGeneration() {
    static std::atomic<std::uint64_t> generation{0};
    return generation;
}

platform::Singleton<ContextManagement>& shared() {
    // The app's registry is the one on the process's data keys. Each reset
    // is counted once the registry is let go, so that a count read before the
    // registry was taken never matches a registry let go since.
    static platform::Singleton<ContextManagement> management(
        &CoreSingletons::group(), [] { return std::make_shared<ContextManagement>(ProcessServices::get().dataKeys); },
        [] {
            // This may run only once `management` is fully built: entering shared() again while
            // its static is being initialised is undefined behaviour.
            shared().reset();
            ++sharedGeneration();
        });
    return management;
}

// The shipped database is copied beside the target under this name, then
// renamed over it; the name must not contain "KestrinHD.sqlite", whose side
// files are cleared before the rename.
constexpr const char* kSeedCopyName = "KestrinHD.seed-copy";

}  // namespace

std::shared_ptr<ContextManagement> ContextManagement::sharedInstance() { return shared().get(); }

// Keeps the same order as the group's reset above. A caller that read 4 and then took the registry
// finds 5 after a reset, and so knows that its registry is no longer the shared one.
void ContextManagement::resetSharedInstance() {
    shared().reset();
    ++sharedGeneration();
}

std::uint64_t ContextManagement::sharedInstanceGeneration() { return sharedGeneration(); }

ContextManagement::ContextManagement(std::shared_ptr<DataKeyFactory> dataKeys)
    : dataKeys_(std::move(dataKeys)), storeFactory_(std::make_shared<ContextObjectFactory>()) {}

// ---- Registration ----

void ContextManagement::registerPersistentStoreCoordinator(
    const std::shared_ptr<platform::NSPersistentStoreCoordinator>& coordinator, const ContextObject& store,
    bool started) {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    // Makes the entry when the name is new and otherwise keeps the store already in it. One
    // opening comes here twice: first with started false, then with true once the context is
    // registered.
    auto& entry = registry_[store.name()];
    entry.coordinator = coordinator;
    entry.started = started;
}

void ContextManagement::registerManagedObjectContext(const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                                     const std::shared_ptr<ContextObject>& store) {
    platform::assertMainQueue();
    store->setMoc(context);
    // The store gets a weak reference: the registry already owns the store, and a strong one back
    // would keep both alive for good.
    store->setRegistry(weak_from_this());
    platform::MutexLock lock(mutex_);
    // Leaves the started flag as it is. Between this and the second coordinator registration the
    // store can be found by name but is not yet in the lists.
    registry_[store->name()].store = store;
}

void ContextManagement::unregisterContext(const ContextObject& store) {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    // Drops the registry's hold on both coordinator and store; a name that is not registered is no
    // error.
    registry_.erase(store.name());
}

bool ContextManagement::isStartedForType(const ContextObject& store) const {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    auto it = registry_.find(store.name());
    // False both for an unknown store and for one whose opening is still under way.
    return it != registry_.end() && it->second.started;
}

std::shared_ptr<ContextObject> ContextManagement::availableContextWithName(const std::string& name) const {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    auto it = registry_.find(name);
    // An entry made by the coordinator's registration alone has no store yet, so null can also
    // mean that the opening has not got that far.
    return it == registry_.end() ? nullptr : it->second.store;
}

std::shared_ptr<ContextObject> ContextManagement::contextForManagedObjectContext(
    const std::shared_ptr<platform::NSManagedObjectContext>& context) const {
    platform::assertMainQueue();
    // A null context would otherwise match a registered store that has no context.
    if (!context) return nullptr;
    platform::MutexLock lock(mutex_);
    for (const auto& [name, entry] : registry_)
        if (entry.store && entry.store->moc() == context) return entry.store;
    return nullptr;
}

std::shared_ptr<ContextObject> ContextManagement::fileContextWithDisplayName(const std::string& displayName) const {
    platform::assertMainQueue();
    // Display names are no registry keys. When two stores share one, the first in the list is
    // answered, and a store that the list leaves out is not found.
    for (auto& store : userAvailableFileContext())
        if (store->displayName() == displayName) return store;
    return nullptr;
}

std::shared_ptr<platform::NSManagedObjectModel> ContextManagement::userManagedObjectModel() {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    // Made once and kept, so that all stores without a model of their own share one object.
    if (!userModel_) userModel_ = StoreDataModel::makeUserKestrin();
    return userModel_;
}

std::shared_ptr<platform::NSManagedObjectModel> ContextManagement::configManagedObjectModel() {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    if (!configModel_) configModel_ = StoreDataModel::makeKestrinHD();
    return configModel_;
}

bool ContextManagement::fakeSafeState() const {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    return fakeSafeState_;
}

void ContextManagement::setFakeSafeState(bool state) {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    fakeSafeState_ = state;
}

bool ContextManagement::isDatabaseDamaged(const std::string& name) const {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    return damagedStores_.count(name) > 0;
}

// The registry keeps no lock state of its own: the answer is what the data keys say at this
// moment.
bool ContextManagement::isUnlocked() const { return dataKeys_->availableKeys() != nullptr; }

// ---- Opening stacks ----

void ContextManagement::managedObjectContextForType(const std::shared_ptr<ContextObject>& store,
                                                    const ContextCompletion& completion) {
    platform::assertMainQueue();
    // Every path below ends in exactly one call of this, before the method returns. A caller that
    // wants no answer may pass an empty completion.
    auto finish = [&](bool ok, std::shared_ptr<platform::NSManagedObjectContext> context) {
        if (completion) completion(ok, std::move(context));
    };
    if (!store || !store->shouldCreateManagedObject()) return finish(false, nullptr);
    // A model that the store brought itself is kept; the user model is only the fallback.
    if (!store->managedObjectModel()) store->setManagedObjectModel(userManagedObjectModel());

    auto coordinator = std::make_shared<platform::NSPersistentStoreCoordinator>(store->managedObjectModel());
    // Entered as not started before the file is touched, so that isStartedForType answers no while
    // the database is being opened.
    registerPersistentStoreCoordinator(coordinator, *store, false);
    const fs::path path = store->dataBasePathWithDirectoryCreation();
    // The shipped database must be in place before the coordinator opens the path, because the
    // file is replaced as a whole.
    if (store->name() == kConfigContextName) initConfigStoreAtPath(path);
    if (isMissingVaultDatabase(*store, path)) {
        // A new empty database here would show the vault as empty and take
        // writes over it: the vault is reported damaged and stays closed.
        DDLogError("The database of {} is missing while the vault's key file exists", store->name());
        // Undoes the registration above; otherwise an entry with a coordinator but no store would
        // stay behind.
        unregisterContext(*store);
        {
            // The block ends the lock before the error is shown, so that whatever the display sets
            // off can use the registry.
            platform::MutexLock lock(mutex_);
            damagedStores_.insert(store->name());
        }
        ErrorManagement::displayCriticalError(damagedDatabaseError("the database file is missing", path), kOpenDBErrorContext);
        return finish(false, nullptr);
    }
    platform::Error error;
    if (!coordinator->addPersistentStoreWithType(platform::NSSQLiteStoreType, "", path, existingStoreOptions(*store, path),
                                                 &error)) {
        // A store without its database would look empty and take writes that
        // go nowhere: it stays out of the registry and the user is told.
        DDLogError("Could Not Start Peristent Store: {}, {}", error.localizedDescription(), error.domain);
        unregisterContext(*store);
        const bool damaged = isDamagedDatabaseError(error);
        {
            platform::MutexLock lock(mutex_);
            // Only a corrupt file marks the store as damaged. After any other failure the name is
            // not added here, and the user sees the original error.
            if (damaged) damagedStores_.insert(store->name());
        }
        ErrorManagement::displayCriticalError(damaged ? damagedDatabaseError(error.localizedDescription(), path) : error, kOpenDBErrorContext);
        return finish(false, nullptr);
    }
    {
        platform::MutexLock lock(mutex_);
        // A successful opening takes back an earlier mark, so a database that has been put right
        // no longer counts as damaged.
        damagedStores_.erase(store->name());
    }
    auto context =
        std::make_shared<platform::NSManagedObjectContext>(platform::NSManagedObjectContextConcurrencyType::MainQueue);
    context->setPersistentStoreCoordinator(coordinator);
    registerManagedObjectContext(context, store);
    registerPersistentStoreCoordinator(coordinator, *store, true);
    // Comes after both registrations, so that the key file import and the delegate find the store
    // registered and started.
    finalOperationInContext(*store);
    finish(true, context);
}

bool ContextManagement::initConfigStoreAtPath(const fs::path& path) {
    platform::assertMainQueue();
    auto shipped = platform::NSBundle::mainBundle().pathForResource("KestrinHD", "sqlite");
    const platform::Value shippedVersion = platform::NSBundle::mainBundle().objectForInfoDictionaryKey("ZM_DBVersion");
    // The version may be given as text or as a number in the app's information. Both are turned
    // into text, so 12 and "12" compare as the same version.
    const std::string version = shippedVersion.string()    ? *shippedVersion.string()
                                : shippedVersion.integer() ? std::to_string(*shippedVersion.integer())
                                                           : std::string();
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // The recorded version alone proves nothing about the file: when the database is gone it is
    // put in place again even if the versions match.
    const bool exists = file_information::fileExist(path);
    if (exists) {
        auto recorded = defaults->stringForKey(kDBVersionKey);
        // With "11" recorded and "12" shipped the database is replaced, and so it is when nothing
        // was recorded. Whatever was written into the old file is lost then, since the shipped one
        // takes its place.
        if (recorded && *recorded == version) return true;
        DDLogInfo("DB UPdated");
    }
    // An existing database of another version is left untouched in this case.
    if (!shipped) {
        DDLogError("the configuration database is not in the app's resources");
        return false;
    }

    const fs::path copy = path.parent_path() / kSeedCopyName;
    platform::Error error;
    // A copy left by an interrupted run has to go first, because copying onto an existing file
    // fails.
    NSFileManager::removeItemAtPath(copy);
    // The slow part works on the copy, so a failure here leaves the old database whole. Lying in
    // the same folder, the copy can then be renamed into place.
    if (!NSFileManager::copyItemAtPath(*shipped, copy, &error)) {
        DDLogError("the configuration database could not be copied: {}", error.localizedDescription());
        return false;
    }
    // A journal left beside the old database would be played into the new one.
    if (path.filename() == kConfigDataBaseFileName) {
        if (auto names = NSFileManager::contentsOfDirectoryAtPath(path.parent_path())) {
            // A name such as "KestrinHD.sqlite-wal" contains the database name and is removed. The
            // database itself is spared by the exact comparison, and the seed copy because its
            // name does not contain it.
            for (const auto& name : *names)
                if (name != kConfigDataBaseFileName && name.find(kConfigDataBaseFileName) != std::string::npos)
                    NSFileManager::removeItemAtPath(path.parent_path() / name);
        }
    }
    if (!NSFileManager::replaceItemAtPath(path, copy, &error)) {
        DDLogError("the configuration database could not be put in place: {}", error.localizedDescription());
        NSFileManager::removeItemAtPath(copy);
        return false;
    }
    // Recorded only after the new file is in place. If the app ends in between, the old version is
    // still on record and the next start simply copies again.
    defaults->setObject(platform::Value(version), kDBVersionKey);
    defaults->synchronize();
    EncFileManagement::persistAppPreferences();
    return true;
}

void ContextManagement::finalOperationInContext(ContextObject& store) {
    platform::assertMainQueue();
    // The configuration store takes no part in the key file import and is not announced to the
    // delegate.
    if (store.name() == kConfigContextName) return;
    // The import is asked for before the delegate hears of the store. The delegate gets a shared
    // reference, so the store must itself be owned by a shared pointer.
    Keys::addMissingContextKeyFilesIntoDBWithCompletion(store, nullptr);
    if (auto delegate = StoreStartDelegate::shared()) delegate->storeDidStart(store.shared_from_this());
}

// Opens a stack for one task without entering it in the registry. With a task and a store given,
// the task is called exactly once, before this returns; afterwards the context and coordinator go
// away unless the task kept them.
void ContextManagement::executeTask(const ContextCompletion& task, const std::shared_ptr<ContextObject>& store) {
    if (!task || !store) return;
    // A store that is already open has its own stack; a second one on the same file would work
    // beside it without seeing its unsaved changes.
    if (availableContextWithName(store->name())) {
        ErrorManagement::displayCriticalErrorMessage(std::string("Context Already open"));
        return task(false, nullptr);
    }
    auto model = store->managedObjectModel() ? store->managedObjectModel() : userManagedObjectModel();
    auto coordinator = std::make_shared<platform::NSPersistentStoreCoordinator>(model);
    platform::Error error;
    if (!coordinator->addPersistentStoreWithType(platform::NSSQLiteStoreType, "", store->dataBasePath(),
                                                 existingStoreOptions(*store, store->dataBasePath()), &error)) {
        DDLogError("Could Not Start Peristent Store: {}, {}", error.localizedDescription(), error.domain);
        return task(false, nullptr);
    }
    // A confinement context belongs to the thread that uses it. Here it is made and handed to the
    // task on the same thread, and the task must not pass it to another.
    auto context = std::make_shared<platform::NSManagedObjectContext>(
        platform::NSManagedObjectContextConcurrencyType::Confinement);
    context->setPersistentStoreCoordinator(coordinator);
    task(true, context);
}

// ---- Store lists ----

ContextManagement::Stores ContextManagement::availableFileContextExcluding(
    const std::vector<std::string>& excluded) const {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    Stores out;
    for (const auto& [name, entry] : registry_) {
        // Passes over stores that are still being opened.
        if (!entry.started || !entry.store) continue;
        if (std::find(excluded.begin(), excluded.end(), name) != excluded.end()) continue;
        // With the state on, only the decoy store gets by (true against true); every other name is
        // skipped (true against false). With it off the decoy store is skipped and the others
        // stay. One list therefore never holds both.
        if (fakeSafeState_ != (name == kFakeContextName)) continue;
        out.push_back(entry.store);
    }
    return out;
}

ContextManagement::Stores ContextManagement::userAvailableFileContext() const {
    platform::assertMainQueue();
    return availableFileContextExcluding({kConfigContextName, kSmartViewsContextName, kImportBackupContextName,
                                          kExportBackupContextName, kExternalImportContextName, kTestContextName});
}

ContextManagement::Stores ContextManagement::userAvailableFileContextWithConfig() const {
    platform::assertMainQueue();
    // The same list with the configuration store let in. While the decoy state is on that store is
    // still missing, because the filter lets only the decoy store by.
    return availableFileContextExcluding({kSmartViewsContextName, kImportBackupContextName, kExportBackupContextName,
                                          kExternalImportContextName, kTestContextName});
}

ContextManagement::Stores ContextManagement::userAvailableOnSynchFileContext() const {
    platform::assertMainQueue();
    Stores out;
    // The default store belongs to the list even when it has no remote server.
    for (auto& store : userAvailableFileContext())
        if (store->isConnectedToRemoteServer() || store->name() == kDefaultContextName) out.push_back(store);
    return out;
}

ContextManagement::Stores ContextManagement::userAvailableCloudKitFileContexts() const {
    platform::assertMainQueue();
    Stores out;
    for (auto& store : userAvailableFileContext())
        if (store->name().find(ContextObject::kCloudKitKindName) != std::string::npos) out.push_back(store);
    return out;
}

ContextManagement::Stores ContextManagement::userAvailableDropboxFileContexts() const {
    platform::assertMainQueue();
    Stores out;
    platform::Value ids =
        platform::NSUserDefaults::standardUserDefaults()->objectForKey(ContextObjectFactory::kDropboxAccountIDSKey);
    // The account identifiers are the keys of the stored dictionary; the values are not used. An
    // account whose store is not open is left out, and with no dictionary stored the list is
    // empty.
    if (const auto* dict = ids.dictionary())
        for (const auto& [id, value] : *dict)
            if (auto store = availableFileContextDropboxWithAccountID(id)) out.push_back(store);
    return out;
}

std::shared_ptr<ContextObject> ContextManagement::openStore(const std::string& name) const {
    return availableContextWithName(name);
}

std::shared_ptr<ContextObject> ContextManagement::availableConfigContext() const {
    platform::assertMainQueue();
    return openStore(kConfigContextName);
}
std::shared_ptr<ContextObject> ContextManagement::availableDefaultContext() const {
    platform::assertMainQueue();
    return openStore(kDefaultContextName);
}
std::shared_ptr<ContextObject> ContextManagement::availableFakeContext() const { return openStore(kFakeContextName); }
std::shared_ptr<ContextObject> ContextManagement::availableSmartViews() const {
    platform::assertMainQueue();
    return openStore(kSmartViewsContextName);
}
std::shared_ptr<ContextObject> ContextManagement::availableFileContextImportBackup() const {
    platform::assertMainQueue();
    return openStore(kImportBackupContextName);
}
std::shared_ptr<ContextObject> ContextManagement::availableFileContextDropboxWithAccountID(
    const std::string& accountID) const {
    platform::assertMainQueue();
    return openStore(ContextObject::kDropboxKindName + accountID);
}
std::shared_ptr<ContextObject> ContextManagement::availableCloudKitContextWithID(const std::string& accountID) const {
    platform::assertMainQueue();
    return openStore(ContextObject::kCloudKitKindName + accountID);
}

bool ContextManagement::hasSharedAndSynchronizedContext() const {
    platform::assertMainQueue();
    for (auto& store : userAvailableFileContext())
        if (store->shareAcrossMultipleDevice()) return true;
    return false;
}

// ---- Launch, synchronisation and keys ----

void ContextManagement::startAllDB() {
    platform::assertMainQueue();
    // The app shell relies on these four being open when this returns.
    ContextObjectFactory::fileContextConfig(*this, nullptr);
    // An opening that fails does not stop the ones after it.
    ContextObjectFactory::fileContextDefault(*this, nullptr);
    ContextObjectFactory::fileContextFake(*this, nullptr);
    ContextObjectFactory::fileContextSmartViews(*this, nullptr);
    // The account stores open one after another as each kind's launch completes.
    for (const char* prefix :
         {ContextObjectFactory::kDropbox, ContextObjectFactory::kCloudKit, ContextObjectFactory::kiCloud})
        if (auto kind = ContextObjectFactory::remoteKind(prefix))
            kind->launchAllAvailableFileContextCompletion(nullptr);
    // Has to follow the openings: closing the connections sooner would throw away the work done
    // ahead for them.
    platform::SQLiteConnectionsOpenedAhead::closeAll();
}

void ContextManagement::openStoreFilesAhead() {
    // The paths are put together from folder names alone, without store objects or the registry,
    // so this can run before startAllDB. They name the databases of the four stores opened first
    // there, and must be kept in step with the stores' own paths.
    const fs::path config = EncFileManagement::dirLibrary() / EncFileManagement::kPrivateDocumentsName /
                            EncFileManagement::kConfigDataName;
    const fs::path users = VaultInstallation::storesFolder();
    platform::SQLiteConnectionsOpenedAhead::open({config / kConfigDataBaseFileName,
                                                  users / kDefaultContextName / ContextObject::kDataBaseFileName,
                                                  users / kFakeContextName / ContextObject::kDataBaseFileName,
                                                  users / kSmartViewsContextName / ContextObject::kDataBaseFileName});
}

void ContextManagement::startAllSynchronizationsWithCompletion(const Completion& completion) {
    platform::assertMainQueue();
    // True here means that the synchronisations were started by an earlier call, not that they
    // have finished.
    if (contextSynchronizationsWereStarted_) {
        if (completion) completion(true);
        return;
    }
    // Set before the first synchronisation begins, so that a second call arriving while the chain
    // is running does not start another one.
    contextSynchronizationsWereStarted_ = true;
    // Null when the kind is not installed or has no open store; startSyncOnContext passes over it.
    auto linked = [](const char* prefix) -> std::shared_ptr<ContextObject> {
        auto kind = ContextObjectFactory::remoteKind(prefix);
        return kind ? kind->availableContext() : nullptr;
    };
    auto dropbox = linked(ContextObjectFactory::kDropbox);
    auto iCloud = linked(ContextObjectFactory::kiCloud);
    auto cloudKit = linked(ContextObjectFactory::kCloudKit);
    // The handlers may run long after this returns, so they hold the registry alive until the last
    // one is done.
    auto self = shared_from_this();
    // One store at a time: each starts when the one before has answered. The answers are ignored,
    // so a failed store does not hold up the next, and the completion hears true at the end in any
    // case.
    startSyncOnContext(dropbox, [self, iCloud, cloudKit, completion](bool) {
        self->startSyncOnContext(iCloud, [self, cloudKit, completion](bool) {
            self->startSyncOnContext(cloudKit, [completion](bool) {
                if (completion) completion(true);
            });
        });
    });
}

void ContextManagement::startSyncOnContext(const std::shared_ptr<ContextObject>& store, const Completion& completion) {
    platform::assertMainQueue();
    // A store that does not exist counts as done, which keeps the chain going.
    if (!store) {
        if (completion) completion(true);
        return;
    }
    DDLogInfo(">> Starting sync on: {}", store->name());
    store->startFullSynchronizationWithHandler(nullptr, [completion](bool ok, std::optional<platform::Error>) {
        if (completion) completion(ok);
    });
}

void ContextManagement::loadAllContextsMasterKeyWithUserPassword(const std::string& password,
                                                                 const ContextObject::DerivedKey* derived) {
    platform::assertMainQueue();
    // The stores are collected under the lock and called after it is released, because loading a
    // key may lead back into the registry. The copies also keep each store alive if it is
    // unregistered meanwhile. The whole registry is taken, not a user list, so hidden stores get
    // their keys too.
    std::vector<std::shared_ptr<ContextObject>> stores;
    {
        platform::MutexLock lock(mutex_);
        for (const auto& [name, entry] : registry_)
            if (entry.store) stores.push_back(entry.store);
    }
    for (auto& store : stores) store->loadContextMasterKeyInMemoryWithUserPassword(password, derived);
}

void ContextManagement::unloadAllContextsMasterKey() {
    platform::assertMainQueue();
    // Collected first and called without the lock, for the same reason as when loading. Stores
    // that the lists hide must lose their keys as well.
    std::vector<std::shared_ptr<ContextObject>> stores;
    {
        platform::MutexLock lock(mutex_);
        for (const auto& [name, entry] : registry_)
            if (entry.store) stores.push_back(entry.store);
    }
    for (auto& store : stores) store->unloadContextMasterKeyFromMemory();
}

void ContextManagement::flushUnsavedChangesInMoc(const std::shared_ptr<platform::NSManagedObjectContext>& context) {
    platform::assertMainQueue();
    // A context that belongs to no registered store, or to one not yet started, is left unsaved.
    auto store = contextForManagedObjectContext(context);
    if (store && isStartedForType(*store)) EncFileManagement::saveDBInContext(context);
}

void ContextManagement::flushUnsavedChanges() {
    platform::assertMainQueue();
    // The contexts are collected first because flushUnsavedChangesInMoc takes the same mutex
    // again, twice, while looking up the store.
    std::vector<std::shared_ptr<platform::NSManagedObjectContext>> contexts;
    {
        platform::MutexLock lock(mutex_);
        for (const auto& [name, entry] : registry_)
            if (entry.store && entry.store->moc()) contexts.push_back(entry.store->moc());
    }
    for (auto& context : contexts) flushUnsavedChangesInMoc(context);
}

bool ContextManagement::saveDBForMOC(const std::shared_ptr<platform::NSManagedObjectContext>& context) {
    platform::assertMainQueue();
    // Saves whatever context it is given, registered or not, and hands on the outcome; the flush
    // methods look the store up first and answer nothing.
    return EncFileManagement::saveDBInContext(context);
}

// ---- Default synchronisation store ----

std::shared_ptr<ContextObject> ContextManagement::defaultSynchronizationContext() const {
    platform::assertMainQueue();
    auto name = platform::NSUserDefaults::standardUserDefaults()->stringForKey(kDefaultSynchronizationLocationKey);
    // A chosen store that is not open gives null, not the default store. The default store is used
    // only when no choice has been recorded.
    if (name) return availableContextWithName(*name);
    return availableDefaultContext();
}

void ContextManagement::setDefaultSyncContextName(const std::string& name) {
    platform::assertMainQueue();
    DDLogInfo("setDefaultSyncContext:{}", name);
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setObject(platform::Value(name), kDefaultSynchronizationLocationKey);
    defaults->synchronize();
}

void ContextManagement::setDefaultSyncContext(const std::shared_ptr<ContextObject>& store) {
    platform::assertMainQueue();
    // Null leaves the recorded choice as it is.
    if (store) setDefaultSyncContextName(store->name());
}

// ---- Erasing ----

void ContextManagement::removeAllInformationWithCompletion(const ContextManagement& registry,
                                                           const Completion& completion) {
    platform::assertMainQueue();
    // Shared by all the store callbacks, which may come after this method has returned. The
    // counter is a plain number, so the callbacks must not run at the same time on several
    // threads.
    struct Erase {
        size_t remaining = 0;
        bool ok = true;
        Completion completion;
    };
    auto erase = std::make_shared<Erase>();
    erase->completion = completion;
    // Runs once every store removal has called back: the private data goes
    // whatever the stores answered, and the block hears the real outcome.
    auto finish = [erase]() {
        bool ok = erase->ok;
        const fs::path privateDocuments = EncFileManagement::dirLibrary() / EncFileManagement::kPrivateDocumentsName;
        platform::Error error;
        // A folder that is not there is no failure. One that cannot be removed is reported and
        // turns the outcome to false, but the steps after it still run.
        if (file_information::fileExist(privateDocuments) &&
            !NSFileManager::removeItemAtPath(privateDocuments, &error)) {
            ErrorManagement::displayCriticalError(error, "removeAllInformation");
            ok = false;
        }
        if (auto cache = EncFileManagement::dirCache(); cache && file_information::fileExist(*cache)) {
            if (!NSFileManager::removeItemAtPath(*cache, &error)) {
                ErrorManagement::displayCriticalError(error, "removeAllInformation");
                ok = false;
            }
        }
        // Clears the app's whole preferences domain, including the recorded database version and
        // the chosen synchronisation store.
        platform::NSUserDefaults::removePersistentDomainForName(platform::NSBundle::mainBundle().bundleIdentifier());
        if (!platform::NSUserDefaults::standardUserDefaults()->synchronize()) ok = false;
        if (erase->completion) erase->completion(ok);
    };
    const Stores stores = registry.userAvailableFileContext();
    // With no store to wait for, no callback would ever come, so the rest is done at once.
    if (stores.empty()) return finish();
    // The full count is set before the first removal starts, since a store may call back at once.
    // With three stores the count goes 3, 2, 1, 0 and finish runs once; counting up inside the
    // loop could reach zero after the first store.
    erase->remaining = stores.size();
    for (const auto& store : stores) {
        store->removeAllContextFilesDataWithCompletion([erase, finish](bool ok) {
            // One failure is enough: the flag is never set back to true by a later store that
            // succeeds.
            if (!ok) erase->ok = false;
            if (--erase->remaining == 0) finish();
        });
    }
}

void ContextManagement::removeCacheInformation() {
    platform::assertMainQueue();
    // Only the cache folder goes, and a failure to remove it is not reported.
    if (auto cache = EncFileManagement::dirCache(); cache && file_information::fileExist(*cache))
        NSFileManager::removeItemAtPath(*cache);
}

}  // namespace kestrin
