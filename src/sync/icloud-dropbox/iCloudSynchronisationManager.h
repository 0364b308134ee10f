#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crypto/SecureBytes.h"
#include "platform/dispatch/NSOperationQueue.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"
#include "sync/icloud-dropbox/iCloudFilePresenterDelegate.h"

namespace platform {
class NSManagedObjectContext;
class NotificationObserver;
class UIImage;
}  // namespace platform

namespace kestrin {

class CATEGORY;
class ContextObject;
class CryptoHelper;
class DataKeyFactory;
class ITEM;
class MasterKeyManagement;
class iCloudFilePresenter;
class iCloudMetadataQuery;

// The older cloud document synchronisation's device key records: one
// property list per device, "<device>.plist" in the container's
// "iCloudKeys" folder ("device_UUID", "device_type", "device_description",
// "device_userInterfaceIdiom", "enc_key" still encrypted, "lastUpdated" in
// whole seconds). The upgrade of an older store writes its records through
// it; the key detail reads them. Reads run on the operation queue
// "iCloudFileAccess" (at most 100 at once) and answer on the main queue; all
// file access is coordinated.
//
// It also applies the older synchronisation's documents to a store: the
// category and item folders of a document root (a category's
// "category-info.plist", an item's "item-info.plist" and documents) are
// created, updated or deleted in the store's context, and the screens are
// told while the vault is unlocked. Identifiers come only from checked folder
// names under the root; a root or folder that cannot be listed deletes
// nothing. Without a context nothing changes.
class iCloudSynchronisationManager : public iCloudFilePresenterDelegate {
public:
    static constexpr const char* kQueueName = "iCloudFileAccess";
    static constexpr int kMaxConcurrentOperations = 100;
    static constexpr const char* kDeviceUUIDKey = "device_UUID";
    static constexpr const char* kDeviceTypeKey = "device_type";
    static constexpr const char* kDeviceDescriptionKey = "device_description";
    static constexpr const char* kDeviceIdiomKey = "device_userInterfaceIdiom";
    static constexpr const char* kEncKeyKey = "enc_key";
    static constexpr const char* kLastUpdatedKey = "lastUpdated";
    // Switch the metadata query's updates on and off.
    static constexpr const char* kSynchEnableNotification = "iCloudSynchEnableNot";
    static constexpr const char* kSynchDisableNotification = "iCloudSynchDisableNot";

    // The container's "iCloudKeys" folder (created when asked for); nothing
    // when no container is known.
    using KeyFolder = std::function<std::optional<std::filesystem::path>()>;
    // (record found, record or nothing); called on the main queue.
    using RecordCompletion = std::function<void(bool found, std::optional<platform::Value> record)>;
    // (at least one record kept, the records kept); called on the main queue.
    using RecordsCompletion = std::function<void(bool found, std::vector<platform::Value> records)>;
    using ResultCompletion = std::function<void(bool ok)>;
    // Asks for a document of the container and waits (bounded) until it is
    // on the device; NO when it is not. Without one, a document is there
    // when its file exists.
    using DocumentDownload = std::function<bool(const std::filesystem::path& url)>;

    // What the key operations use: the cipher and key services, the vault's
    // key file, and this device's type, description and idiom for the
    // records it writes for itself.
    struct KeyServices {
        std::shared_ptr<CryptoHelper> crypto;
        std::shared_ptr<DataKeyFactory> dataKeys;
        std::shared_ptr<MasterKeyManagement> masterKeys;
        std::filesystem::path appKeyFile;
        std::string deviceType;
        std::string deviceDesc;
        std::string deviceUserInterface;
    };

    // Without key services the key import, re-encryption and bulk writers
    // report failure.
    explicit iCloudSynchronisationManager(KeyFolder keyFolder, KeyServices services = {},
                                          DocumentDownload download = {});
    ~iCloudSynchronisationManager() override;
    iCloudSynchronisationManager(const iCloudSynchronisationManager&) = delete;
    iCloudSynchronisationManager& operator=(const iCloudSynchronisationManager&) = delete;

    // Writes a device's record at `url` on the caller's thread: a new record
    // holds the identifier; "device_type", "device_description",
    // "device_userInterfaceIdiom" and "enc_key" are set where they differ,
    // and then "lastUpdated" (now, whole seconds). YES when it wrote; NO for
    // an empty identifier, for unchanged values (the file is not touched) or
    // a failed write. A record that cannot be read is kept aside
    // ("<name>.damaged") and reported before a new one is written.
    static bool pushInAtURL(const std::filesystem::path& url, const platform::Bytes& encryptedKey,
                            const std::string& deviceID, const std::string& deviceType,
                            const std::string& deviceDesc, const std::string& deviceUserInterface);

    // The record file of a device: "<device>.plist" in the key folder;
    // nothing without a container or for an identifier that is no safe name.
    std::optional<std::filesystem::path> URLForKeyIniCloudForDeviceID(const std::string& deviceID) const;
    // Reads a device's record on the queue; the block gets (NO, nothing)
    // without a container, without a record or for an unreadable one.
    void getEncryptedKeyObjectFromiCloudForDeviceID(const std::string& deviceID, RecordCompletion completion);
    // A device's record read at once, uncoordinated; nothing when missing.
    std::optional<platform::Value> keyInformationForDevice(const std::string& deviceID) const;
    // The device identifier of a record file: its name without extension.
    static std::string deviceIDForKeyURL(const std::filesystem::path& url);
    // Asks for the download of every record of the key folder not local yet.
    void startSynchKeys() const;

    // ---- Key transfer of the older synchronisation ----
    // Reads every record on the queue and keeps those whose data key the
    // passcode opens; (NO, none) when the key folder cannot be listed.
    void importKeyFromiCloudWithPassword(const std::string& password, const std::string& passwordType,
                                         RecordsCompletion completion);
    // Adds each record's data key, opened with the passcode, to the vault's
    // key file under the current master key and reloads that file. A record
    // the passcode does not open shows "password Is Not Good For key"; a
    // failed key file update shows the critical error ("iCloudAuthentication").
    void importKeysFromKeyInfos(const std::vector<platform::Value>& records, const std::string& password,
                                const std::string& passwordType) const;
    // The device picture of a record's idiom ("device_userInterfaceIdiom").
    static std::shared_ptr<platform::UIImage> imageForKeyInfo(const platform::Value& record);
    // "iPad", "iPhone", "Mac" and "Android" have a picture; any other none.
    static std::shared_ptr<platform::UIImage> imageForDevice(const std::string& idiom);
    static std::optional<std::string> imageNameForDevice(const std::string& idiom);
    // Re-encrypts a device's "enc_key" from one legacy master key to
    // another under a coordinated write on the queue; the block gets the
    // result on the main queue. A coordination failure is reported silently
    // ("changeDataKeyEncryptionForDeviceID") and the block is not called.
    void changeDataKeyEncryptionForDeviceID(const std::string& deviceID, const std::string& oldMasterKey,
                                            const std::string& newMasterKey, ResultCompletion completion);
    // The same on a record file: NO, and nothing written, when the old key
    // does not open its key.
    bool changeDataKeyEncryptionAtURL(const std::filesystem::path& url, const std::string& oldMasterKey,
                                      const std::string& newMasterKey) const;
    // Writes a record for each device and data key (legacy cipher under the
    // master key) on the queue; YES on the main queue when no write failed.
    // A coordination failure is reported silently ("pushIniCLoudContextKey").
    void synchAllKeys(const std::map<std::string, SecureBytes>& keys, const std::string& masteriCloudKey,
                      ResultCompletion completion);
    // One device's record written on the queue; the result on the main queue.
    void pushIniCLoudContextDataKey(const SecureBytes& dataKey, const std::string& deviceID,
                                    const std::string& masteriCloudKey, ResultCompletion completion);
    // The data key encrypted with the legacy cipher under the master key,
    // written with this device's type, description and idiom.
    bool pushInAtURLDataKeyForDeviceIDWithIcloudMasterKey(const std::filesystem::path& url,
                                                           const SecureBytes& dataKey, const std::string& deviceID,
                                                           const std::string& masteriCloudKey) const;
    // The older forms: a key given as text, encrypted as text.
    void DEPRECATED_pushIniCLoudContextKey(const std::string& key, const std::string& deviceID,
                                           const std::string& masteriCloudKey, ResultCompletion completion);
    bool DEPRECATED_pushInAtURL(const std::filesystem::path& url, const std::string& key,
                                const std::string& deviceID, const std::string& masteriCloudKey) const;

    // The queue and its control.
    void addOperationBlockInFileAccessQueue(std::function<void()> block);
    void pauseOperationInFileAccessQueue();
    void restartOperationInFileAccessQueue();
    platform::NSOperationQueue& workingFileQueue() { return *fileAccessWorkingQueue_; }
    // The presenter of the container's documents; none is made.
    const std::shared_ptr<iCloudFilePresenter>& filePresenter() const { return iCloudCatPresenter_; }

    // ---- Documents of the older synchronisation ----
    // The store's context the documents are applied to, and the document
    // root ("RootUserDocument") they are read from.
    void setMoc(std::shared_ptr<platform::NSManagedObjectContext> moc);
    const std::shared_ptr<platform::NSManagedObjectContext>& moc() const { return moc_; }
    void setFileRootDir(std::filesystem::path fileRootDir);
    const std::filesystem::path& fileRootDir() const { return fileRootDir_; }
    // The metadata query whose updates the two notifications switch.
    void setQuery(std::shared_ptr<iCloudMetadataQuery> query);
    void iCloudSynchEnable();
    void iCloudSynchDisable();
    int numberCallToSetVisible() const { return numberCallToSetVisible_; }

    // A category's "category-info.plist": the category is created or updated
    // from it (after its icon is on the device when the form names one), then
    // the category's items are gone through on the queue. Inserting is the same.
    void iCloudDidUpdateAtURL(const std::filesystem::path& url) override;
    void iCloudDidInsertAtURL(const std::filesystem::path& url) override;
    // The same with an uncoordinated read, without the icon and the items.
    void iCloudCatNotCoordinatedUpdateAtURL(const std::filesystem::path& url) override;
    // A category's "category-info.plist" went: the category, its items and
    // its cache folder are deleted.
    void iCloudDidDeleteAtURL(const std::filesystem::path& url) override;
    // An item folder: once its "item-info.plist" and the documents it names
    // are on the device, the item is created or updated from it.
    void iCloudItemDidUpdateAtURL(const std::filesystem::path& url) override;
    void iCloudItemDidInsertAtURL(const std::filesystem::path& url) override;
    // An item folder went: the item and its cache folder are deleted.
    void iCloudItemDidDeleteAtURL(const std::filesystem::path& url) override;
    // Every category folder of the root is applied; then the store's
    // categories without a folder are deleted.
    void startSynchCategoriesAndItems();
    // Every item folder of the category folder is applied; then the
    // category's items without a folder are deleted.
    void synchItemsInCategoryAtURL(const std::filesystem::path& url);

    // ---- Look-ups ----
    std::shared_ptr<iCloudFilePresenter> catPresenterForURL(const std::filesystem::path& url) const;
    // The identifier of a "c_" folder / of the folder of a category file /
    // of an "i_" folder / of the category folder holding an item folder;
    // nothing for another or an unsafe name.
    static std::optional<std::string> categoryIDForDirectory(const std::filesystem::path& url);
    static std::optional<std::string> categoryIDForCatInfoAtURL(const std::filesystem::path& url);
    static std::optional<std::string> itemIDForURL(const std::filesystem::path& url);
    static std::optional<std::string> catIDForItemURL(const std::filesystem::path& url);
    // A category "ICON" naming an icon file of its own ("IMG_UUID/...").
    static bool isIconFile(const std::optional<std::string>& icon);
    // The single record of the identifier in the context; several show
    // "Multiple Item For ID" / "Multiple Cat For ID" and answer none.
    std::shared_ptr<ITEM> itemFromDBWithID(const std::string& itemID) const;
    std::shared_ptr<CATEGORY> catFromDBWithID(const std::string& categoryID) const;
    // Whether a folder of the list is the category's / the item's.
    static bool isCatInURLList(const CATEGORY& category, const std::vector<std::filesystem::path>& urls);
    static bool isItemInURLList(const ITEM& item, const std::vector<std::filesystem::path>& urls);

private:
    // The URL's path below the document root, checked and joined again;
    // nothing outside the root or for a name the tree does not hold.
    std::optional<std::filesystem::path> underRoot(const std::filesystem::path& url) const;
    void updateCategory(const std::filesystem::path& url, bool coordinated);
    // The store that owns the context (its cache folders).
    std::shared_ptr<ContextObject> store() const;
    bool downloaded(const std::filesystem::path& url) const;
    // Runs the database step in the context, on its queue.
    void inMoc(const std::function<void()>& step) const;

    // The record writer; `coordinated` NO when the caller holds the coordination.
    static bool writeRecord(const std::filesystem::path& url, const platform::Bytes& encryptedKey,
                            const std::string& deviceID, const std::string& deviceType,
                            const std::string& deviceDesc, const std::string& deviceUserInterface, bool coordinated);
    bool writeDataKeyRecord(const std::filesystem::path& url, const SecureBytes& dataKey, const std::string& deviceID,
                            const std::string& masteriCloudKey, bool coordinated) const;
    // Runs the writer under a coordinated write of the URL; a coordination
    // failure is reported silently with the context.
    static bool coordinatedWrite(const std::filesystem::path& url, const std::function<bool()>& writer,
                                 const std::string& context, bool* coordinated = nullptr);

    KeyFolder keyFolder_;
    KeyServices services_;
    DocumentDownload download_;
    std::shared_ptr<platform::NSOperationQueue> fileAccessWorkingQueue_;
    std::shared_ptr<platform::NSManagedObjectContext> moc_;
    std::filesystem::path fileRootDir_;
    std::shared_ptr<iCloudMetadataQuery> query_;
    std::shared_ptr<iCloudFilePresenter> iCloudCatPresenter_;
    int numberCallToSetVisible_ = 0;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
};

}  // namespace kestrin
