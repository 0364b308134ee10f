#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSPredicate.h"
#include "platform/coredata/NSSortDescriptor.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "store/ContextObject.h"

namespace platform {
class NSManagedObjectContext;
class NSManagedObjectModel;
class NSPersistentStoreCoordinator;
}  // namespace platform

namespace kestrin {

class CATEGORY;
class ContextObject;
class ContextObjectFactory;
class DataKeyFactory;
class ITEM;

// The registry of the open stores of the process, by store name: it opens a
// store's database stack, seeds the configuration store from the database
// shipped with the app, knows whether the decoy vault is the one unlocked,
// answers which stores the user sees and queries across them, loads and
// wipes the store master keys, and erases everything on self-destruction.
// The static operations that read the registry work on the app's, for the
// callers above the store that name none.
// Main thread only, like the contexts it holds (the shared instance itself is
// made thread-safely).
class ContextManagement : public std::enable_shared_from_this<ContextManagement> {
public:
    static constexpr const char* kConfigContextName = "FileContextConfig";
    static constexpr const char* kDefaultContextName = "FileContextDefault";
    static constexpr const char* kFakeContextName = "FileContextFake";
    static constexpr const char* kSmartViewsContextName = "FileContextSmartViews";
    static constexpr const char* kImportBackupContextName = "FileContextImportBackup";
    static constexpr const char* kExportBackupContextName = "FileContextExportBackup";
    static constexpr const char* kExternalImportContextName = "FileContextExternalImport";
    static constexpr const char* kTestContextName = "FileContextTest";
    // User defaults.
    static constexpr const char* kDBVersionKey = "DBVersion";
    static constexpr const char* kDefaultSynchronizationLocationKey = "defaultSynchronizationLocation";
    static constexpr const char* kWebLoginCategoryIDKey = "webLoginCategoryID";
    // The configuration database's file name.
    static constexpr const char* kConfigDataBaseFileName = "KestrinHD.sqlite";
    // Context word of the report of a database that cannot be opened.
    static constexpr const char* kOpenDBErrorContext = "Could Not Start Peristent Store";
    // Description of the report of an existing database that is not whole.
    static constexpr const char* kDamagedDatabaseMessage = "the vault's database is damaged";

    using Completion = std::function<void(bool)>;
    using ContextCompletion = std::function<void(bool, std::shared_ptr<platform::NSManagedObjectContext>)>;
    using Stores = std::vector<std::shared_ptr<ContextObject>>;
    using Predicate = std::shared_ptr<const platform::NSPredicate>;

    // The registry of the process's stores, on the process's data keys.
    static std::shared_ptr<ContextManagement> sharedInstance();

    // A registry whose stores are read with the keys of `dataKeys`; it keeps
    // its own temporary keys of the cloud kinds (storeFactory).
    explicit ContextManagement(std::shared_ptr<DataKeyFactory> dataKeys);
    ContextManagement(const ContextManagement&) = delete;
    ContextManagement& operator=(const ContextManagement&) = delete;
    // For tests: forgets every store, the models and the decoy state.
    static void resetSharedInstance();
    // Counts the shared registry's resets (this one and the core's,
    // CoreSingletons): a holder of the registry made at one count holds
    // the current one while the count stays.
    static std::uint64_t sharedInstanceGeneration();

    // The data keys the registry's stores are read with.
    const std::shared_ptr<DataKeyFactory>& dataKeys() const { return dataKeys_; }
    // The temporary salts and master keys of the cloud kinds for the stores
    // this registry opens (made at unlock, wiped at lock).
    const std::shared_ptr<ContextObjectFactory>& storeFactory() const { return storeFactory_; }

    // ---- Registration ----
    // Records the coordinator and the started flag under the store's name.
    void registerPersistentStoreCoordinator(const std::shared_ptr<platform::NSPersistentStoreCoordinator>& coordinator,
                                            const ContextObject& store, bool started);
    // Sets the store's context and enters the store as open (in this registry).
    void registerManagedObjectContext(const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                      const std::shared_ptr<ContextObject>& store);
    // Forgets the store's name everywhere.
    void unregisterContext(const ContextObject& store);
    bool isStartedForType(const ContextObject& store) const;
    // Whether the last opening of the store of that name found its database damaged.
    bool isDatabaseDamaged(const std::string& name) const;
    std::shared_ptr<ContextObject> availableContextWithName(const std::string& name) const;
    std::shared_ptr<ContextObject> contextForManagedObjectContext(
        const std::shared_ptr<platform::NSManagedObjectContext>& context) const;
    // The first user-available store shown under that name, or null.
    std::shared_ptr<ContextObject> fileContextWithDisplayName(const std::string& displayName) const;

    // The two models, built once.
    std::shared_ptr<platform::NSManagedObjectModel> userManagedObjectModel();
    std::shared_ptr<platform::NSManagedObjectModel> configManagedObjectModel();

    bool fakeSafeState() const;
    void setFakeSafeState(bool state);
    // The vault is unlocked: the data keys of this registry are in memory.
    bool isUnlocked() const;

    // ---- Opening stacks ----
    // Builds and registers the store's stack: coordinator over the store's
    // model, the SQLite file at its database path (the configuration store is
    // seeded first), a main-queue context; then completes the store's key
    // records from its record files. A store that asks for no stack answers
    // NO. A database that cannot be opened marks the store failed: nothing is
    // registered, the error goes to ErrorManagement and the block gets NO.
    // An existing database is opened as it is, never created again: an empty,
    // cut or foreign file is left untouched, the store is marked damaged and
    // reported with kDamagedDatabaseMessage.

    void managedObjectContextForType(const std::shared_ptr<ContextObject>& store, const ContextCompletion& completion);
    // Copies the shipped configuration database to `path` on the first
    // launch, and again when the user default "DBVersion" differs from the
    // bundle's "ZM_DBVersion". The copy replaces the file in one rename and
    // "DBVersion" is written only once it is in place, so a failed copy is
    // retried at the next launch. Answers whether the file at `path` is current.
    bool initConfigStoreAtPath(const std::filesystem::path& path);
    // Work after a user store opened: its key records are completed from its
    // record files (nothing for the configuration store).
    void finalOperationInContext(ContextObject& store);
    // A private stack on a store that is not open, handed to the block on the
    // caller's thread; an open store shows "Context Already open" and gives NO.
    void executeTask(const ContextCompletion& task, const std::shared_ptr<ContextObject>& store);

    // ---- Store lists ----
    // The started stores not named in `excluded`: in the decoy state only
    // "FileContextFake", otherwise every one but it; in name order.
    Stores availableFileContextExcluding(const std::vector<std::string>& excluded) const;
    // The stores the user sees: not the configuration, smart-views, backup,
    // import or test stores.
    Stores userAvailableFileContext() const;
    // The same, with the configuration store.
    Stores userAvailableFileContextWithConfig() const;
    // The user stores linked to their remote side, and the local store.
    Stores userAvailableOnSynchFileContext() const;
    Stores userAvailableCloudKitFileContexts() const;
    // The open store of every account of the user default "DropboxAccountIDS".
    Stores userAvailableDropboxFileContexts() const;
    std::shared_ptr<ContextObject> availableConfigContext() const;
    std::shared_ptr<ContextObject> availableDefaultContext() const;
    std::shared_ptr<ContextObject> availableFakeContext() const;
    std::shared_ptr<ContextObject> availableSmartViews() const;
    std::shared_ptr<ContextObject> availableFileContextImportBackup() const;
    std::shared_ptr<ContextObject> availableFileContextDropboxWithAccountID(const std::string& accountID) const;
    std::shared_ptr<ContextObject> availableCloudKitContextWithID(const std::string& accountID) const;
    // A user-available store of this registry is shared across devices.
    bool hasSharedAndSynchronizedContext() const;

    // ---- Launch, synchronisation and keys ----
    // Opens the configuration, local, decoy and smart-views stores in that
    // order (all four registered when it returns), then the stores of every
    // registered Dropbox, CloudKit and iCloud Drive account, kind after kind.
    void startAllDB();
    // Opens the database files of those four stores ahead (while the first
    // screen is made): startAllDB then takes the files as they are open.
    static void openStoreFilesAhead();
    // Once per launch: the full synchronisation of the currently linked
    // Dropbox, iCloud Drive and CloudKit stores (as their kinds answer them),
    // one after another, then the block; later calls only call the block.
    void startAllSynchronizationsWithCompletion(const Completion& completion);
    void startSyncOnContext(const std::shared_ptr<ContextObject>& store, const Completion& completion);
    bool contextSynchronizationsWereStarted() const { return contextSynchronizationsWereStarted_; }
    void setContextSynchronizationsWereStarted(bool value) { contextSynchronizationsWereStarted_ = value; }
    // Every open store derives its master key from the passcode; a store
    // salted as `derived` was takes a copy of it.
    void loadAllContextsMasterKeyWithUserPassword(const std::string& password,
                                                  const ContextObject::DerivedKey* derived = nullptr);
    void unloadAllContextsMasterKey();
    // Saves the context when its store is started.
    void flushUnsavedChangesInMoc(const std::shared_ptr<platform::NSManagedObjectContext>& context);
    void flushUnsavedChanges();
    static bool saveDBForMOC(const std::shared_ptr<platform::NSManagedObjectContext>& context);

    // ---- Default synchronisation store ----
    // The store new categories go to: the one named by
    // "defaultSynchronizationLocation" (null when not open), else the local
    // store of this registry.
    std::shared_ptr<ContextObject> defaultSynchronizationContext() const;
    static void setDefaultSyncContextName(const std::string& name);
    static void setDefaultSyncContext(const std::shared_ptr<ContextObject>& store);

    // ---- Erasing ----
    // Self-destruction: erases every user-available store of `registry` (the
    // device's vault: the app's), waits for every removal, then always deletes
    // the private documents, the cache root and the standard defaults. The
    // block gets YES only when all of it succeeded.
    static void removeAllInformationWithCompletion(const ContextManagement& registry, const Completion& completion);
    static void removeCacheInformation();

    // ---- Queries in one store (records; nil contexts answer empty) ----
    // They read the one store's context only, never the registry: they need no instance.
    // Categories sorted by ORDER then categoryId; nullopt when the fetch fails.
    static std::optional<std::vector<std::shared_ptr<CATEGORY>>> categoryInManagedContext(
        const std::shared_ptr<platform::NSManagedObjectContext>& context, const Predicate& predicate);
    static std::optional<std::vector<std::shared_ptr<CATEGORY>>> categoryInContextFile(const ContextObject& store,
                                                                                       const Predicate& predicate);
    // Items in the given order (store order without descriptors); nullopt when the fetch fails.
    static std::optional<std::vector<std::shared_ptr<ITEM>>> itemInManagedObject(
        const std::shared_ptr<platform::NSManagedObjectContext>& context, const Predicate& predicate,
        const std::vector<platform::NSSortDescriptor>& sortDescriptors);
    static std::optional<std::vector<std::shared_ptr<ITEM>>> itemInContext(
        const ContextObject& store, const Predicate& predicate,
        const std::vector<platform::NSSortDescriptor>& sortDescriptors);
    static std::optional<std::vector<std::shared_ptr<ITEM>>> itemInContext(
        const ContextObject& store, const Predicate& predicate,
        const std::optional<platform::NSSortDescriptor>& sortOrder);
    // The items of a list, as itemInContext answers them; each is read first
    // with what a list row and the search show of it, the rest of it when
    // first asked for.
    static std::optional<std::vector<std::shared_ptr<ITEM>>> itemListInContext(
        const ContextObject& store, const Predicate& predicate,
        const std::optional<platform::NSSortDescriptor>& sortOrder);
    // The item of the identifier when exactly one matches, else null.
    static std::shared_ptr<ITEM> itemInContextWithItemID(const ContextObject& store, const std::string& itemID);

    // ---- Counts ----
    static size_t itemCountInManagedContext(const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                            const Predicate& predicate);
    static size_t categoryCountInManagedContext(const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                                const Predicate& predicate);
    static size_t itemCountInContext(const ContextObject& store, const Predicate& predicate);
    size_t itemCountInUserAvailableContextWithPredicate(const Predicate& predicate) const;
    static size_t categoryCountInContext(const ContextObject& store, const Predicate& predicate);
    size_t categoryCountInUserAvailableContextWithPredicate(const Predicate& predicate) const;

    // ---- Across the user-available stores ----
    // The first store's item of the identifier (unique in its store), or null.
    std::shared_ptr<ITEM> itemWithItemID(const std::string& itemID) const;
    std::shared_ptr<CATEGORY> catWithID(const std::string& categoryID) const;
    // Every item, store after store (no order); every category, store after store.
    std::vector<std::shared_ptr<ITEM>> getAllItems() const;
    std::vector<std::shared_ptr<CATEGORY>> getAllCategories() const;
    // Leaving out the categories whose double protection is on with its password set.
    std::vector<std::shared_ptr<CATEGORY>> getAllNonProtectedCategories() const;
    // The items of those categories (smart views left out), category after category.
    std::vector<std::shared_ptr<ITEM>> getAllNonProtectedItems() const;
    // The smart views sorted by ORDER; the search views (type 6) among them.
    std::vector<std::shared_ptr<CATEGORY>> getAllSmartViews() const;
    std::vector<std::shared_ptr<CATEGORY>> getAllCustomCategories() const;
    // The web logins ("Login" card) outside double-protected categories.
    std::vector<std::shared_ptr<ITEM>> getAllWebItems() const;
    // The same for one store.
    std::vector<std::shared_ptr<ITEM>> webItemsInContext(const ContextObject& store) const;
    // Every item of the store has its device's data key in memory.
    bool areAllItemsPairedInContext(const ContextObject& store) const;

private:
    struct Entry {
        std::shared_ptr<ContextObject> store;  // null until the context is registered
        std::shared_ptr<platform::NSPersistentStoreCoordinator> coordinator;
        bool started = false;
    };

    std::shared_ptr<ContextObject> openStore(const std::string& name) const;

    const std::shared_ptr<DataKeyFactory> dataKeys_;
    const std::shared_ptr<ContextObjectFactory> storeFactory_;
    mutable platform::Mutex mutex_;
    std::map<std::string, Entry> registry_ KESTRIN_GUARDED_BY(mutex_);
    std::set<std::string> damagedStores_ KESTRIN_GUARDED_BY(mutex_);
    std::shared_ptr<platform::NSManagedObjectModel> userModel_ KESTRIN_GUARDED_BY(mutex_);
    std::shared_ptr<platform::NSManagedObjectModel> configModel_ KESTRIN_GUARDED_BY(mutex_);
    bool fakeSafeState_ KESTRIN_GUARDED_BY(mutex_) = false;
    // Not guarded by mutex_: kept by startAllSynchronizationsWithCompletion on the main queue.
    bool contextSynchronizationsWereStarted_ = false;
};

}  // namespace kestrin
