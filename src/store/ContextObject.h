#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "crypto/SecureBytes.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "store/ContextKeyRecordMemo.h"
#include "store/DefaultItemMemo.h"

namespace platform {
class NSManagedObject;
class NSManagedObjectContext;
class NSManagedObjectModel;
}  // namespace platform

namespace kestrin {

class CATEGORY;
class ContextManagement;
class FirstInstallationInstaller;
class RemoteContextKind;

// One encrypted vault store: its name, the directory that holds its database,
// file tree and per-device key records, its cache directory, its main-queue
// managed-object context once opened, the salt of its store master key and,
// while the vault is unlocked, that key. Use on the main thread, like the
// context it holds. Create with contextWithName (or through the factory).
//
// The remote kinds (CloudKit, iCloud Drive, Dropbox accounts) derive from it
// and override the remote hooks below; the base behaviour of each hook is the
// right one for a store that lives on this device only.
class ContextObject : public std::enable_shared_from_this<ContextObject> {
public:
    static constexpr const char* kNamePrefix = "FileContext";
    static constexpr const char* kDataBaseFileName = "UserKestrin.sqlite";
    static constexpr const char* kRootFolderName = "RootUserDocument";
    static constexpr const char* kImportBackupName = "FileContextImportBackup";
    static constexpr const char* kContextInfoDirectoryName = "contextInformation.nosync";
    static constexpr const char* kContextInfoFileName = "context-info.plist";
    static constexpr const char* kSyncStatusFileName = "lastSyncStatus";
    static constexpr const char* kDefaultCategoriesResource = "defaultCategories";
    // Kind names of the remote stores: a store's name starts with one of them.
    static constexpr const char* kDropboxKindName = "FileContextDropbox";
    static constexpr const char* kiCloudKindName = "FileContextiCloud";
    static constexpr const char* kCloudKitKindName = "FileContextCloudKit";

    using Completion = std::function<void(bool)>;
    using SyncCompletion = std::function<void(bool, std::optional<platform::Error>)>;
    using ProgressHandler = std::function<void(double)>;

    // A store named "FileContext" + the argument without its spaces, with
    // every path set from that name, belonging to `registry` (the app's when
    // none is given) whose temporary keys it may take; nothing is created on disk.
    static std::shared_ptr<ContextObject> contextWithName(const std::string& name,
                                                          std::weak_ptr<ContextManagement> registry = {});

    ContextObject() = default;
    virtual ~ContextObject();
    ContextObject(const ContextObject&) = delete;
    ContextObject& operator=(const ContextObject&) = delete;

    // ---- Set-up ----
    // Fills the name, display name, icons, paths, flags and salt from the
    // argument. The salt is the one persisted for the name, else the
    // factory's temporary salt (and master key) of the store's remote kind,
    // else a fresh random one kept in memory until persisted.
    void initInfoWithName(const std::string& name);
    // Re-set-up of a store that carries its own key file (backup import and
    // export): every path moves under `containerDirectoryPath`/name.
    void setupDisplayName(const std::string& displayName, const std::filesystem::path& containerDirectoryPath,
                          const std::optional<std::filesystem::path>& dataKeyUniqueFile, bool shouldCreateManagedObject,
                          std::shared_ptr<platform::NSManagedObjectModel> model, std::optional<platform::Bytes> salt,
                          bool synchronized);
    // Recomputes the key folder, database, information folder and file and
    // the root from directoryPath (the cache paths stay).
    void updateAllPathDependingOnContextDirectoryPath();
    // directoryPath = containerDirectoryPath / name, then the above.
    void updateAllPathDependingOnContextContainerPath();
    // Makes the store's folders when missing (never excluded from backups).
    void regenerateAllContextPath() const;
    // The database path, its folder made when the file is missing.
    std::filesystem::path dataBasePathWithDirectoryCreation() const;

    // ---- Identity and display ----
    const std::string& name() const { return name_; }
    const std::string& description() const { return name_; }
    // "Local" (localised) for a shared store that is not connected, else the stored name.
    std::string displayName() const;
    void setDisplayName(std::string displayName) { displayName_ = std::move(displayName); }
    const std::string& iconName() const { return iconName_; }
    void setIconName(std::string value) { iconName_ = std::move(value); }
    // The stored image while connected, "PageControlDot" otherwise.
    std::string pageControllerIconName() const;
    void setPageControllerIconName(std::string value) { pageControllerIconName_ = std::move(value); }
    // The stored badge and icon-font character while connected, nothing otherwise.
    std::optional<std::string> syncTagName() const;
    void setSyncTagName(std::optional<std::string> value) { syncTagName_ = std::move(value); }
    const std::optional<std::string>& noSyncTagName() const { return noSyncTagName_; }
    void setNoSyncTagName(std::optional<std::string> value) { noSyncTagName_ = std::move(value); }
    std::optional<std::string> iconCharacter() const;
    void setIconCharacter(std::optional<std::string> value) { iconCharacter_ = std::move(value); }
    const std::optional<std::string>& thumbnailDifferenciator() const { return thumbnailDifferenciator_; }
    void setThumbnailDifferenciator(std::optional<std::string> value) { thumbnailDifferenciator_ = std::move(value); }
    const std::optional<platform::Bytes>& ubiquityToken() const { return ubiquityToken_; }
    void setUbiquityToken(std::optional<platform::Bytes> value) { ubiquityToken_ = std::move(value); }
    // The account of a remote store; empty for the local kinds.
    const std::optional<std::string>& accountID() const { return accountID_; }
    void setAccountID(std::optional<std::string> value) { accountID_ = std::move(value); }

    // ---- Paths ----
    // "Private Documents/UserContext" in the Library, and the store's folder in it.
    const std::filesystem::path& containerDirectoryPath() const { return containerDirectoryPath_; }
    void setContainerDirectoryPath(std::filesystem::path path) { containerDirectoryPath_ = std::move(path); }
    const std::filesystem::path& directoryPath() const { return directoryPath_; }
    void setDirectoryPath(std::filesystem::path path) { directoryPath_ = std::move(path); }
    // The store's folder under the cache root; empty while no cache root exists.
    const std::optional<std::filesystem::path>& cacheDirectoryPath() const { return cacheDirectoryPath_; }
    const std::filesystem::path& dataKeyDirectory() const { return dataKeyDirectory_; }
    void setDataKeyDirectory(std::filesystem::path path) { dataKeyDirectory_ = std::move(path); }
    const std::filesystem::path& syncStatusPath() const { return syncStatusPath_; }
    // The single key file of a store that carries its own keys (backups, test store).
    const std::optional<std::filesystem::path>& dataKeyUniqueFile() const { return dataKeyUniqueFile_; }
    void setDataKeyUniqueFile(std::optional<std::filesystem::path> path) { dataKeyUniqueFile_ = std::move(path); }
    const std::filesystem::path& dataBasePath() const { return dataBasePath_; }
    void setDataBasePath(std::filesystem::path path) { dataBasePath_ = std::move(path); }
    const std::filesystem::path& contextInfoDirectoryPath() const { return contextInfoDirectoryPath_; }
    // "context-info.plist": the mark of a store in the current layout.
    const std::filesystem::path& contextInfoPath() const { return contextInfoPath_; }
    // The root of the store's file tree, created when missing (except for the
    // store of a backup being restored, whose root the restore makes).
    std::filesystem::path contextRootDirectoryPath() const;
    // The root of the store's cache tree, created when missing; empty without a cache root.
    std::optional<std::filesystem::path> contextCacheRootDirectoryPath() const;

    // ---- Database ----
    // The SQLite options: automatic migration, inferred mapping, journal mode DELETE.
    static platform::Value storeOptions();
    // NO: the registry opens no database stack for the store.
    bool shouldCreateManagedObject() const { return shouldCreateManagedObject_; }
    void setShouldCreateManagedObject(bool value) { shouldCreateManagedObject_ = value; }
    const std::shared_ptr<platform::NSManagedObjectContext>& moc() const { return moc_; }
    void setMoc(std::shared_ptr<platform::NSManagedObjectContext> moc) { moc_ = std::move(moc); }
    const std::shared_ptr<platform::NSManagedObjectModel>& managedObjectModel() const { return model_; }
    void setManagedObjectModel(std::shared_ptr<platform::NSManagedObjectModel> model) { model_ = std::move(model); }
    // The registry the store is entered in (set when its context is
    // registered), whose data keys read its values; the process's while it
    // is entered in none.
    std::shared_ptr<ContextManagement> registry() const;
    void setRegistry(std::weak_ptr<ContextManagement> registry) { registry_ = std::move(registry); }

    // ---- Flags ----
    // A live user store: its items need the device's data key, it takes part
    // in passcode changes. NO for the configuration, test and backup stores.
    bool synchronized() const { return synchronized_; }
    void setSynchronized(bool value) { synchronized_ = value; }
    bool shareAcrossMultipleDevice() const { return shareAcrossMultipleDevice_; }
    void setShareAcrossMultipleDevice(bool value) { shareAcrossMultipleDevice_ = value; }
    bool isConnectedToRemoteServer() const { return isConnectedToRemoteServer_; }
    // Remote kinds call this base setter first, then start or stop their engine.
    virtual void setIsConnectedToRemoteServer(bool value) { isConnectedToRemoteServer_ = value; }
    bool isInFirstUse() const { return isInFirstUse_; }
    void setIsInFirstUse(bool value) { isInFirstUse_ = value; }
    // File-change handling may post its change notifications.
    bool isCategoryListRefreshAllowed() const { return isCategoryListRefreshAllowed_; }
    void setIsCategoryListRefreshAllowed(bool value) { isCategoryListRefreshAllowed_ = value; }
    bool canDepreciateThumbnails() const { return canDepreciateThumbnails_; }
    void setCanDepreciateThumbnails(bool value) { canDepreciateThumbnails_ = value; }
    bool isContextFirstSync() const { return isContextFirstSync_; }
    void setIsContextFirstSync(bool value) { isContextFirstSync_ = value; }
    bool synchronizedWithoutFileSystem() const { return synchronizedWithoutFileSystem_; }
    void setSynchronizedWithoutFileSystem(bool value) { synchronizedWithoutFileSystem_ = value; }
    // Set by the restore of a backup during the first launch.
    bool isFirstInstallationImport() const { return isFirstInstallationImport_; }
    void setIsFirstInstallationImport(bool value) { isFirstInstallationImport_ = value; }
    const std::optional<std::string>& firstInstallationPasswordType() const { return firstInstallationPasswordType_; }
    void setFirstInstallationPasswordType(std::optional<std::string> value) {
        firstInstallationPasswordType_ = std::move(value);
    }
    // The installer of that first installation (not owned).
    std::shared_ptr<FirstInstallationInstaller> contextInstallerModel() const { return contextInstallerModel_.lock(); }
    void setContextInstallerModel(const std::shared_ptr<FirstInstallationInstaller>& installer) {
        contextInstallerModel_ = installer;
    }

    // ---- Salt and store master key ----
    // The salt's bytes (the UTF-8 bytes of a text); empty for a store without
    // salt. A store whose salt is neither persisted nor its kind's temporary
    // one gets a fresh random salt, made when it is first asked for and kept.
    const std::optional<platform::Bytes>& salt() const;
    void setSalt(std::optional<platform::Bytes> salt) {
        salt_ = std::move(salt);
        freshSaltDue_ = false;
    }
    // Writes the salt to the standard defaults under "<name>salt"; false when
    // the defaults could not be written.
    bool persistContextSalt() const;
    // Whether the standard defaults hold this store's salt as it is now.
    bool isContextSaltPersisted() const;
    // The last write of a device's key record into this store (see ContextKeyRecordMemo).
    ContextKeyRecordMemo& keyRecordMemo();
    // The default items last looked up in this store by type (see DefaultItemMemo).
    DefaultItemMemo& defaultItemMemo();
    void removeContextSaltFromUserDefaults() const;
    // The store master key; empty while locked.
    const SecureBytes& masterKey() const { return masterKey_; }
    void setMasterKey(SecureBytes key) { masterKey_ = std::move(key); }
    // A key already derived from the passcode (PBKDF2 with this salt text and
    // iteration count), which a store of the same salt and count takes as it is.
    struct DerivedKey {
        std::string salt;
        int iterations = 0;
        std::span<const uint8_t> key;
    };
    // Derives the store master key from the passcode and the salt (PBKDF2 with
    // the main passcode type's iteration count), or copies `derived` when it
    // was made with the same salt and count. Without salt nothing changes; an
    // empty passcode leaves no key.
    void loadContextMasterKeyInMemoryWithUserPassword(const std::optional<std::string>& password,
                                                      const DerivedKey* derived = nullptr);
    // Wipes the key.
    void unloadContextMasterKeyFromMemory();
    // Unload, then load with the new passcode.
    void updateMasterKeyForPassword(const std::optional<std::string>& password);
    // The passcode type of the main passcode as the password slot keeps it
    // (user default "PASSWORD_TYPE"; "WheelController" reads as
    // "LongPasswordController"); empty when none is set.
    static std::optional<std::string> mainPasswordType();
    // The iteration count of the main passcode's type.
    static int mainPasswordIterations();

    // ---- Statistics and content ----
    // Three dictionaries {"title": ...}: "%i items", "Size: %@", "Modified on: %@".
    platform::Value::Array contextStatisticInfo() const;
    // Bytes below the store folder.
    int64_t contextSize() const;
    std::string contextSizeString() const;
    int64_t itemCount() const;
    // The store's categories, ordered as the category list shows them.
    std::vector<std::shared_ptr<CATEGORY>> catICs() const;
    // Identifiers of the categories outside double protection.
    std::vector<std::string> notProtectedCatIDs() const;
    std::vector<std::shared_ptr<CATEGORY>> notProtectedCatICs() const;
    // Seeds an empty store (no category in the database, nothing in the
    // tree) with one category per file of the "defaultCategories" resource
    // folder, each with a new identifier, written to the tree and committed
    // through commitObject (so a synchronised store sends it). Answers how
    // many were created.
    int initDefaultCategory();

    // ---- Teardown ----
    // The registry forgets the store; moc keeps its value.
    void releaseMoc();
    // Disconnects the store, then (only when that succeeded) runs the kind's
    // clean-up, releases the stack, removes the salt default and deletes the
    // store and cache folders. The completion gets YES only when all of it
    // succeeded; on a failed disconnection nothing is removed.
    void removeAllContextFilesDataWithCompletion(const Completion& completion);

    // ---- Remote hooks: overridden by the remote kinds ----
    // Saves the record's context; a remote kind also sends the change.
    // Answers whether the save succeeded.
    virtual bool commitObject(const std::shared_ptr<platform::NSManagedObject>& object);
    // Calls the completion once when the full synchronisation ends (base: YES at once).
    virtual void startFullSynchronizationWithHandler(const ProgressHandler& handler, const SyncCompletion& completion);
    // Kind-specific clean-up when the store is erased (base: nothing).
    virtual void removeSpecificInformation() {}
    virtual bool isRegister() const { return false; }
    // Records / forgets the store's account (base: nothing).
    virtual void registerContext() {}
    virtual void unregisterContext() {}
    virtual void forceContextSyncWithProgress(const ProgressHandler& handler, const Completion& completion);
    // Not called by anything; kept empty in every kind (the completion is not called).
    virtual void rebuildContextWithCompletion(const Completion&) {}
    // Kind-specific linking and unlinking (base: YES).
    virtual void connectedToRemoteSpecifixWithCompletion(const Completion& completion);
    virtual void specificDisconnectLogicWithCompletion(const Completion& completion);
    // The warning shown before the store is unlinked (base: none).
    virtual std::optional<std::string> removeWarningMessage() const { return std::nullopt; }
    // The store's account is the one currently linked on this device.
    virtual bool hasBeenConnected() const { return false; }
    // Whether this kind's file writes run under file coordination.
    virtual bool fileAreCoordinated() const { return false; }
    // A file of the store tree was deleted / created or changed locally.
    virtual void sendSyncDeleteAtURL(const std::filesystem::path&) {}
    virtual void sendSyncModificationAtURL(const std::filesystem::path&) {}
    virtual bool isCloudKit() const { return false; }
    // The class side of the store's kind (registration, launch); none for the local kinds.
    virtual std::shared_ptr<RemoteContextKind> contextClass() const { return nullptr; }
    // Runs `removal` of the store's file or folder `url` on the calling
    // thread and answers what it answered; a kind whose synchronisation
    // writes into the store meanwhile keeps its writers out while it runs
    // (base: runs it as it is).
    virtual bool runLocalRemoval(const std::filesystem::path& url, const std::function<bool()>& removal);

    // ---- Operations built on the hooks ----
    // Links the store: already connected answers YES at once; otherwise the
    // kind links it and, on YES, the account is registered, the store becomes
    // the default synchronisation store and is marked connected.
    void connectedToRemoteServerWithcompletion(const Completion& completion);
    // Unlinks the store: marked not connected first, then the kind unlinks;
    // on YES the local store becomes the default synchronisation store.
    void disconnectToRemoveServerWithCompletion(const Completion& completion);
    // keep: unlink and keep everything as a store of this device; otherwise erase it.
    void disconnectFromServerKeepingCategories(bool keep, const Completion& completion);
    // Adds / removes the account in the registration dictionary of the kind;
    // nothing for a store without a remote kind.
    void registerAccountID(const std::string& accountID) const;
    void unregisterAccountID(const std::string& accountID) const;

    // ---- Writes into the store tree; each tells the remote side after success ----
    // These touch files and the remote hooks only, never the context, and may
    // run on a worker (an item commit writes its files there).
    // Moves the source into place encrypted for the device; then reports the
    // source deleted and the destination modified.
    void moveAndEncrypFile(const std::filesystem::path& source, const std::optional<std::string>& deviceID,
                           const std::filesystem::path& url, const Completion& completion);
    // Nothing at the URL: YES at once and nothing reported.
    void removeFile(const std::filesystem::path& url, const Completion& completion);
    void saveData(const platform::Bytes& data, const std::filesystem::path& url, const Completion& completion);
    // Moves (copy NO) or copies the file between stores; the destination store
    // hears of the new file, for a move the source store of the deletion.
    static void moveFileFromContext(const std::shared_ptr<ContextObject>& sourceContext,
                                    const std::filesystem::path& sourceURL,
                                    const std::shared_ptr<ContextObject>& destinationContext,
                                    const std::filesystem::path& destinationURL, bool copyOption,
                                    const Completion& completion);
    // Writes a property list into the store tree (folders made on the way),
    // replacing the file atomically.
    void writeDictionnary(const platform::Value& dictionary, const std::filesystem::path& url,
                          const Completion& completion);

private:
    std::string name_;
    std::string displayName_;
    std::string iconName_;
    std::string pageControllerIconName_;
    std::optional<std::string> syncTagName_;
    std::optional<std::string> noSyncTagName_;
    std::optional<std::string> iconCharacter_;
    std::optional<std::string> thumbnailDifferenciator_;
    std::optional<platform::Bytes> ubiquityToken_;
    std::optional<std::string> accountID_;

    std::filesystem::path containerDirectoryPath_;
    std::filesystem::path directoryPath_;
    std::optional<std::filesystem::path> cacheDirectoryPath_;
    std::filesystem::path dataKeyDirectory_;
    std::filesystem::path syncStatusPath_;
    std::optional<std::filesystem::path> dataKeyUniqueFile_;
    std::filesystem::path dataBasePath_;
    std::filesystem::path contextInfoDirectoryPath_;
    std::filesystem::path contextInfoPath_;
    std::filesystem::path rootDirectoryPath_;

    bool shouldCreateManagedObject_ = true;
    std::shared_ptr<platform::NSManagedObjectContext> moc_;
    std::shared_ptr<platform::NSManagedObjectModel> model_;
    std::weak_ptr<ContextManagement> registry_;

    bool synchronized_ = true;
    bool shareAcrossMultipleDevice_ = false;
    bool isConnectedToRemoteServer_ = false;
    bool isInFirstUse_ = false;
    std::atomic<bool> isCategoryListRefreshAllowed_{true};
    std::atomic<bool> canDepreciateThumbnails_{true};
    bool isContextFirstSync_ = false;
    std::atomic<bool> synchronizedWithoutFileSystem_{false};
    bool isFirstInstallationImport_ = false;
    std::optional<std::string> firstInstallationPasswordType_;
    std::weak_ptr<FirstInstallationInstaller> contextInstallerModel_;

    // Made by salt() when it is first read while `freshSaltDue_`.
    mutable std::optional<platform::Bytes> salt_;
    mutable bool freshSaltDue_ = false;
    SecureBytes masterKey_;
    ContextKeyRecordMemo keyRecordMemo_;
    DefaultItemMemo defaultItemMemo_;
};

}  // namespace kestrin
