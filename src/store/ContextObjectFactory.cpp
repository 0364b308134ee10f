/*
 * Opens stores by name and keeps temporary salts and master keys for the cloud kinds. The openers
 * build a short name plus a configuration block and meet in fileContextWithName, which answers an
 * open store or makes one, configures it and passes it to finishOpening to have its stack built.
 * Remote kinds and the smart-views step are process-wide state in function-local statics, so they
 * must be registered before the stores that need them are opened. The temporary salts and keys
 * belong to an instance instead, are guarded by its mutex, and live in two maps that are filled
 * and emptied together.
 */
#include "store/ContextObjectFactory.h"

#include "crypto/CoreSingletons.h"
#include "crypto/CryptoHelper.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/RemoteContextKind.h"
#include "store/Vault.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// The openers that name no registry serve the callers above the store: they
// open in the app's vault's.
ContextManagement& appRegistry() { return *Vault::app()->stores(); }

// Function-local statics are built on first use, so this mutex and the map below are ready
// whatever order the program's static objects are initialized in.
std::mutex& kindsMutex() {
    static std::mutex m;
    return m;
}

// Keyed by short-name prefix, such as "Dropbox". Hold kindsMutex() for every access, since the
// returned reference carries no lock of its own.
std::map<std::string, std::shared_ptr<RemoteContextKind>>& kinds() {
    static std::map<std::string, std::shared_ptr<RemoteContextKind>> registered;
    return registered;
}

// Has no lock, unlike the kinds: setSmartViewsOpeningStep, which writes it, and
// fileContextSmartViews, which reads it, both assert the main queue.
std::function<void()>& smartViewsOpeningStep() {
    static std::function<void()> step;
    return step;
}

// The kinds and the smart-views step are registered for the process; a reset
// of the core forgets them with the stores (whose registry takes its
// temporary keys with it).
void forgetKindsAndOpeningStep() {
    {
        std::lock_guard<std::mutex> lock(kindsMutex());
        kinds().clear();
    }
    smartViewsOpeningStep() = nullptr;
}

// The value is never read. The constant exists so that its initializer runs once while the
// program's statics are set up and joins forgetKindsAndOpeningStep to the core's reset group.
const bool kJoinsCoreReset = [] {
    CoreSingletons::group().add(&forgetKindsAndOpeningStep);
    return true;
}();

// With a start position of 0, rfind can match only at index 0, so a long text is not searched
// through. "Dropbox42" has the prefix "Dropbox", "MyDropbox" does not, and case counts.
bool hasPrefix(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Icon-font characters of the app's icon font.
constexpr const char* kIconLocalPad = "\uF10A";
constexpr const char* kIconLocalPhone = "\uF10B";
constexpr const char* kIconDropbox = "\uF164";
constexpr const char* kIconiCloud = "\uF0C2";
constexpr const char* kIconCloudKit = "\uE6A6";

// Last step of opening a new store. The context handed to the callback is ignored, as only the
// success flag decides between the store and null. The callback holds store and completion by
// reference, so it relies on the registry calling it before managedObjectContextForType returns.
void finishOpening(ContextManagement& registry, const std::shared_ptr<ContextObject>& store,
                   const ContextObjectFactory::StoreCompletion& completion) {
    registry.managedObjectContextForType(
        store, [&](bool ok, std::shared_ptr<platform::NSManagedObjectContext>) {
            if (completion) completion(ok ? store : nullptr);
        });
}

// Common configuration of the iCloud and CloudKit stores, which differ only in account, display
// name, sync tag and icon character. The no-sync tag, thumbnail marker and section icon are the
// same for both, so a change to one of those here affects both kinds.
void configureCloudStore(ContextObject& store, const std::string& accountID, const std::string& displayName,
                         const std::string& syncTag, const char* iconCharacter) {
    store.setDisplayName(platform::NSLocalizedString(displayName));
    store.setSynchronizedWithoutFileSystem(true);
    store.setPageControllerIconName("PageControlCloud");
    store.setShareAcrossMultipleDevice(true);
    store.setIconName("IconSectionCategory_iCloud-dark.png");
    store.setSyncTagName(syncTag);
    store.setNoSyncTagName(std::string("iCloudSyncTag-NoSync-iOS"));
    store.setThumbnailDifferenciator(std::string("ThumbnailMissingIcloud"));
    store.regenerateAllContextPath();
    store.setIconCharacter(std::string(iconCharacter));
    store.setAccountID(accountID);
    // The starting state comes from the store's own record of an earlier connection, whereas a
    // Dropbox store starts as not connected.
    store.setIsConnectedToRemoteServer(store.hasBeenConnected());
}

}  // namespace

// There is no separate static instance: this is the factory owned by the app's registry, so its
// temporary keys are the ones that registry's stores share.
std::shared_ptr<ContextObjectFactory> ContextObjectFactory::sharedInstance() { return appRegistry().storeFactory(); }

// Empties the existing instance rather than replacing it, so pointers obtained earlier from
// sharedInstance() stay valid. Open stores are not touched.
void ContextObjectFactory::resetSharedInstance() {
    platform::assertMainQueue();
    appRegistry().storeFactory()->removeAllTempMasterKeyAndSalt();
    forgetKindsAndOpeningStep();
}

void ContextObjectFactory::setSmartViewsOpeningStep(std::function<void()> step) {
    platform::assertMainQueue();
    smartViewsOpeningStep() = std::move(step);
}

// Registering a prefix again replaces its kind, and a null kind removes the entry. Stores that are
// already open keep their class, since the kind is consulted only when a store object is made.
void ContextObjectFactory::registerRemoteKind(const std::string& prefix, std::shared_ptr<RemoteContextKind> kind) {
    platform::assertMainQueue();
    std::lock_guard<std::mutex> lock(kindsMutex());
    if (kind)
        kinds()[prefix] = std::move(kind);
    else
        kinds().erase(prefix);
}

// Hands out a shared pointer, so the caller can go on using the kind after the lock is released,
// even if the prefix is unregistered meanwhile.
std::shared_ptr<RemoteContextKind> ContextObjectFactory::remoteKind(const std::string& prefix) {
    platform::assertMainQueue();
    std::lock_guard<std::mutex> lock(kindsMutex());
    auto it = kinds().find(prefix);
    return it == kinds().end() ? nullptr : it->second;
}

void ContextObjectFactory::fileContextWithName(const std::string& shortName, const ConfigBlock& configBlock,
                                               const StoreCompletion& completion) {
    fileContextWithName(appRegistry(), shortName, configBlock, completion);
}

// The path all openers take. For the short name "Dropbox42" it looks for an open store under the
// prefixed name, then asks the kind registered for "Dropbox" to make one, runs the block, rebuilds
// the paths and builds the stack. Lookup uses the prefixed name, while the choice of class uses
// the short one.
void ContextObjectFactory::fileContextWithName(ContextManagement& registry, const std::string& shortName,
                                               const ConfigBlock& configBlock, const StoreCompletion& completion) {
    platform::assertMainQueue();
    if (auto open = registry.availableContextWithName(ContextObject::kNamePrefix + shortName)) {
        if (completion) completion(open);
        return;
    }
    // The class is chosen by the short name's prefix, in this order.
    std::shared_ptr<ContextObject> store;
    // None of the three prefixes begins another, so at most one can match, and the loop stops
    // there even when no kind is registered for it. The store then stays null and gets the plain
    // class below.
    for (const char* prefix : {kDropbox, kCloudKit, kiCloud}) {
        if (!hasPrefix(shortName, prefix)) continue;
        if (auto kind = remoteKind(prefix)) store = kind->contextWithName(shortName);
        break;
    }
    // The store gets only a weak reference to its registry, so the two do not keep each other
    // alive. weak_from_this gives a usable pointer only if the registry is itself owned by a
    // shared_ptr.
    if (!store) store = ContextObject::contextWithName(shortName, registry.weak_from_this());
    if (configBlock) configBlock(*store);
    // Runs for a new store even when no block was given, so its paths are built before the stack
    // is.
    store->regenerateAllContextPath();
    finishOpening(registry, store, completion);
}

void ContextObjectFactory::fileContextConfig(const StoreCompletion& completion) {
    fileContextConfig(appRegistry(), completion);
}

// The block may hold the registry by reference because fileContextWithName runs it before
// returning and does not keep it.
void ContextObjectFactory::fileContextConfig(ContextManagement& registry, const StoreCompletion& completion) {
    platform::assertMainQueue();
    fileContextWithName(
        registry, kConfig,
        [&registry](ContextObject& store) {
            store.setDisplayName(platform::NSLocalizedString("Config Database"));
            // value_or computes its argument in either case, so the fallback path is put together
            // even when the first directory exists.
            const fs::path container = EncFileManagement::dirConfig_NoBackup().value_or(
                EncFileManagement::dirLibrary() / EncFileManagement::kPrivateDocumentsName / EncFileManagement::kConfigDataName);
            store.setContainerDirectoryPath(container);
            store.setDirectoryPath(container);
            store.updateAllPathDependingOnContextDirectoryPath();
            store.setDataKeyDirectory({});
            store.setDataBasePath(container / "KestrinHD.sqlite");
            store.setManagedObjectModel(registry.configManagedObjectModel());
            store.setSalt(std::nullopt);
            store.setSynchronized(false);
            store.setIconName("IconSectionCategory_SmartView-dark.png");
        },
        completion);
}

void ContextObjectFactory::fileContextDefault(const StoreCompletion& completion) {
    fileContextDefault(appRegistry(), completion);
}

void ContextObjectFactory::fileContextDefault(ContextManagement& registry, const StoreCompletion& completion) {
    platform::assertMainQueue();
    fileContextWithName(
        registry, kDefault,
        [](ContextObject& store) {
            store.setDisplayName(platform::NSLocalizedString("Local"));
            // The salt is the bytes of the device ID, the same source as the fake store's, so both
            // depend on this device's identifier.
            store.setSalt(platform::toBytes(CryptoHelper::getDeviceID()));
            store.regenerateAllContextPath();
            // Any idiom other than Pad gets the phone icon.
            const bool pad = platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad;
            store.setIconCharacter(std::string(pad ? kIconLocalPad : kIconLocalPhone));
        },
        completion);
}

void ContextObjectFactory::fileContextFake(const StoreCompletion& completion) {
    fileContextFake(appRegistry(), completion);
}

// Configured like the default store, with the salt taken from the same device ID, but with its own
// name and no icon character set here.
void ContextObjectFactory::fileContextFake(ContextManagement& registry, const StoreCompletion& completion) {
    platform::assertMainQueue();
    fileContextWithName(
        registry, kFake,
        [](ContextObject& store) {
            store.setDisplayName("Decoy Safe");
            store.setSalt(platform::toBytes(CryptoHelper::getDeviceID()));
            store.regenerateAllContextPath();
        },
        completion);
}

void ContextObjectFactory::fileContextSmartViews(const StoreCompletion& completion) {
    fileContextSmartViews(appRegistry(), completion);
}

void ContextObjectFactory::fileContextSmartViews(ContextManagement& registry, const StoreCompletion& completion) {
    platform::assertMainQueue();
    // The completion is wrapped so that the step also runs when the store was already open, a case
    // in which the block would be skipped. If the stack could not be built, the step is skipped
    // and the caller still receives null.
    fileContextWithName(
        registry, kSmartViews, [](ContextObject&) {},
        [completion](const std::shared_ptr<ContextObject>& store) {
            // A copy: the step may open stores itself.
            if (auto step = smartViewsOpeningStep(); store && step) step();
            if (completion) completion(store);
        });
}

void ContextObjectFactory::fileContextImportBackup(const StoreCompletion& completion) {
    platform::assertMainQueue();
    ContextManagement& registry = appRegistry();
    fileContextWithName(
        registry, kImportBackup,
        [&registry](ContextObject& store) {
            // Without a restore directory, the store is placed in a folder of the temporary
            // directory.
            const fs::path container = EncFileManagement::dirRestoreBackup().value_or(
                EncFileManagement::dirTemp() / EncFileManagement::kRestoreFolderName);
            store.setupDisplayName("", container, container / EncFileManagement::kMainKeyFileName, true,
                                   registry.userManagedObjectModel(), std::nullopt, false);
        },
        completion);
}

void ContextObjectFactory::fileContextExportBackup(const StoreCompletion& completion) {
    platform::assertMainQueue();
    ContextManagement& registry = appRegistry();
    fileContextWithName(
        registry, kExportBackup,
        [&registry](ContextObject& store) {
            const fs::path container = EncFileManagement::dirBackup().value_or(EncFileManagement::dirTemp() /
                                                                               EncFileManagement::kBackupFolderName);
            store.setupDisplayName("", container, container / EncFileManagement::kMainKeyFileName, true,
                                   registry.userManagedObjectModel(), std::nullopt, false);
            // Unlike the import store, this one has its key directory pointed at the container
            // itself. It is set after setupDisplayName so that this value replaces whatever the
            // setup chose.
            store.setDataKeyDirectory(container);
        },
        completion);
}

// Sets no paths in its block and leaves them to the rebuild in fileContextWithName.
void ContextObjectFactory::fileContextExternalImport(const StoreCompletion& completion) {
    platform::assertMainQueue();
    // A working store of this device for an import from outside: no salt of
    // its own and no part in passcode changes.
    fileContextWithName(
        kExternalImport,
        [](ContextObject& store) {
            store.setSalt(std::nullopt);
            store.setSynchronized(false);
        },
        completion);
}

void ContextObjectFactory::fileContextTest(const StoreCompletion& completion) {
    platform::assertMainQueue();
    fileContextWithName(
        kTest,
        [](ContextObject& store) {
            // Without a temporary container the store keeps the container it was made with, and
            // the steps below work from that one.
            if (auto container = EncFileManagement::dirTempContainer()) store.setContainerDirectoryPath(*container);
            store.updateAllPathDependingOnContextContainerPath();
            // Derived from the key directory, so it has to follow the path update above; otherwise
            // it would be built on the directory from before the container changed.
            store.setDataKeyUniqueFile(store.dataKeyDirectory() / "testkeys");
            store.setSalt(std::nullopt);
            store.setSynchronized(false);
        },
        completion);
}

// The account ID becomes part of the short name, so each account has its own store: account "42"
// opens as "Dropbox42", and opening it again answers the same store while it is open.
void ContextObjectFactory::fileContextDropboxWithAccountID(const std::string& accountID,
                                                           const StoreCompletion& completion) {
    platform::assertMainQueue();
    fileContextWithName(
        kDropbox + accountID,
        [accountID](ContextObject& store) {
            store.setAccountID(accountID);
            store.setDisplayName("Dropbox");
            store.setShareAcrossMultipleDevice(true);
            store.regenerateAllContextPath();
            store.setPageControllerIconName("PageControlDropBox");
            store.setIconName("IconSectionCategory_DropBox-dark.png");
            store.setSyncTagName(std::string("DropboxSyncTag"));
            store.setNoSyncTagName(std::string("DropBoxSyncTag-NoSync-iOS"));
            store.setThumbnailDifferenciator(std::string("ThumbnailMissingDropBox"));
            store.setIconCharacter(std::string(kIconDropbox));
            platform::Value registered =
                platform::NSUserDefaults::standardUserDefaults()->objectForKey(kDropboxAccountIDSKey);
            // An account missing from the keys of the registered-accounts default counts as being
            // in first use. This only reads the default and does not register the account.
            store.setIsInFirstUse(!registered.contains(accountID));
            store.setIsConnectedToRemoteServer(false);
        },
        completion);
}

// The "iCloud" prefix in the short name is also what selects the registered iCloud kind, so the
// two must stay the same text.
void ContextObjectFactory::fileContextiCloudWithAccountID(const std::string& accountID,
                                                          const StoreCompletion& completion) {
    platform::assertMainQueue();
    fileContextWithName(
        kiCloud + accountID,
        [accountID](ContextObject& store) {
            configureCloudStore(store, accountID, "iCloud", "iCloudSyncTag", kIconiCloud);
        },
        completion);
}

void ContextObjectFactory::fileContextCloudKitWithAccountID(const std::string& accountID,
                                                            const StoreCompletion& completion) {
    platform::assertMainQueue();
    fileContextWithName(
        kCloudKit + accountID,
        [accountID](ContextObject& store) {
            configureCloudStore(store, accountID, "CloudKit", "CloudKitSyncTag", kIconCloudKit);
        },
        completion);
}

// Matches the kind name anywhere in the store's full name, not only at its start. The result keeps
// the registry's order, which decides what the "first" store is for currentlyLinkedDropboxContext.
std::vector<std::shared_ptr<ContextObject>> ContextObjectFactory::allDropboxFileContexts() {
    platform::assertMainQueue();
    std::vector<std::shared_ptr<ContextObject>> out;
    for (auto& store : appRegistry().userAvailableFileContext())
        if (store->name().find(ContextObject::kDropboxKindName) != std::string::npos) out.push_back(store);
    return out;
}

std::vector<std::shared_ptr<ContextObject>> ContextObjectFactory::alliCloudFileContexts() {
    platform::assertMainQueue();
    std::vector<std::shared_ptr<ContextObject>> out;
    for (auto& store : appRegistry().userAvailableFileContext())
        if (store->name().find(ContextObject::kiCloudKindName) != std::string::npos) out.push_back(store);
    return out;
}

std::shared_ptr<ContextObject> ContextObjectFactory::currentlyLinkedDropboxContext(
    const std::optional<std::string>& linkedUserID) {
    platform::assertMainQueue();
    // With no linked user the answer is null before any store's account is compared.
    if (!linkedUserID) return nullptr;
    for (auto& store : allDropboxFileContexts())
        if (store->accountID() == linkedUserID) return store;
    return nullptr;
}

// Looks only among the stores alliCloudFileContexts returns, so an iCloud store that is not
// user-available is not found even if its token matches.
std::shared_ptr<ContextObject> ContextObjectFactory::fileContextiCloudWithUbiquityToken(const platform::Bytes& token) {
    platform::assertMainQueue();
    for (auto& store : alliCloudFileContexts())
        if (store->ubiquityToken() == token) return store;
    return nullptr;
}

void ContextObjectFactory::generateDefaultSynchronizationDirectoriesForiCloud() {
    platform::assertMainQueue();
    auto container = EncFileManagement::diriCloudContainer();
    if (!container) return;
    // The result is dropped, since the call is made for its effect on the key directory.
    EncFileManagement::diriCloudKey();
    EncFileManagement::directoryWithCreationAtPath(*container / ContextObject::kRootFolderName, false);
    EncFileManagement::directoryWithCreationAtPath(*container / "synchInfo", false);
}

// Each kind is handled separately and gets its own salt, so the same password yields a different
// key per kind. If Dropbox already has a pair, only the iCloud and CloudKit pairs are made.
void ContextObjectFactory::generateTempMasterKeyAndSaltForAllContextWithPassword(const std::string& password) {
    platform::assertMainQueue();
    for (const char* kind :
         {ContextObject::kDropboxKindName, ContextObject::kiCloudKindName, ContextObject::kCloudKitKindName})
        generateTempMasterKeyAndSaltForContextName(kind, password);
}

void ContextObjectFactory::generateTempMasterKeyAndSaltForContextName(const std::string& kindName,
                                                                      const std::string& password) {
    platform::assertMainQueue();
    {
        platform::MutexLock lock(mutex_);
        // The salt alone marks a kind as done, which is why salt and key must be stored and
        // removed together. A later call with a different password changes nothing until the pair
        // is removed.
        if (tempContextSalts_.count(kindName)) return;
    }
    const std::string salt = CryptoHelper::getUUID();
    // Derived without holding the mutex, so the iterated hash does not block others waiting for
    // it. The main-queue rule keeps a second generation from slipping in between the check and the
    // store.
    SecureBytes key = CryptoHelper().hmaSH1Salt(salt, ContextObject::mainPasswordIterations(), password);
    platform::MutexLock lock(mutex_);
    // The same salt text that went into the derivation is stored as bytes. Salt and key go in
    // under one lock, so a reader never finds one without the other.
    tempContextSalts_[kindName] = platform::toBytes(salt);
    tempContextMasterKeys_[kindName] = std::move(key);
}

std::optional<platform::Bytes> ContextObjectFactory::tempSaltForContextName(const std::string& kindName) const {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    auto it = tempContextSalts_.find(kindName);
    if (it == tempContextSalts_.end()) return std::nullopt;
    return it->second;
}

// Leaves the entry in place, so the key can be asked for repeatedly until it is removed. A kind
// without a key gives an empty optional.
std::optional<SecureBytes> ContextObjectFactory::tempMasterKeyForContextName(const std::string& kindName) const {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    auto it = tempContextMasterKeys_.find(kindName);
    if (it == tempContextMasterKeys_.end()) return std::nullopt;
    return it->second;
}

void ContextObjectFactory::removeTempMasterKeyAndSaltForContextName(const std::string& kindName) {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    if (auto it = tempContextMasterKeys_.find(kindName); it != tempContextMasterKeys_.end()) {
        // Wiped before the erase, because afterwards the entry can no longer be reached. A kind
        // without a key passes through unharmed, and its salt is erased below in any case, so a
        // new pair can be generated.
        it->second.wipe();
        tempContextMasterKeys_.erase(it);
    }
    tempContextSalts_.erase(kindName);
}

void ContextObjectFactory::removeAllTempMasterKeyAndSalt() {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    // The keys are wiped while they are still in the map, then both maps are cleared under the
    // same lock, so no kind is left with only half of its pair.
    for (auto& [kind, key] : tempContextMasterKeys_) key.wipe();
    tempContextMasterKeys_.clear();
    tempContextSalts_.clear();
}

}  // namespace kestrin
