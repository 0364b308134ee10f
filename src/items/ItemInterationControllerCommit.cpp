// ItemInterationController: change flags, the commit of the record and the
// notifications and property-change announcements.
#include <atomic>
#include <filesystem>

#include "crypto/DataKeyFactory.h"
#include "crypto/FileCipher.h"
#include "crypto/SecureBytes.h"
#include "items/ItemErrors.h"
#include "items/ItemInterationController.h"
#include "items/ItemSetAsideChanges.h"
#include "items/ItemStatusManager.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/MainQueueReleased.h"
#include "platform/foundation/AtomicWriteBatch.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ContextObject+Keys.h"
#include "store/DocumentPackage.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"
#include "store/ITEM.h"
#include "store/NSDate+file_Representation.h"

namespace fs = std::filesystem;

namespace kestrin {

// ---- Change flags and commit ----

void ItemInterationController::changeOccuredAndIsVisibleInThumbnail(bool visibleInThumbnail, bool impactCategoryCount) {
    platform::assertMainQueue();
    changeOccuredAndIsVisibleInThumbnailImpactCategoryCountFavoriteCriteria(visibleInThumbnail, impactCategoryCount,
                                                                            false);
}

void ItemInterationController::changeOccuredAndIsVisibleInThumbnailImpactCategoryCountFavoriteCriteria(
    bool visibleInThumbnail, bool impactCategoryCount, bool favoriteCriteria) {
    platform::assertMainQueue();
    hasBeenUpdated_ = true;
    if (visibleInThumbnail) requiereThumbnailRegeneration_ = true;
    if (impactCategoryCount) requiereCategoryCountRegeneration_ = true;
    if (favoriteCriteria) requiereFavoriteCountChange_ = true;
}

bool ItemInterationController::commitChangesWithChangeNotification(bool notify, platform::Error* error) {
    platform::assertMainQueue();
    return commitChangesWithChangeNotificationFromContext(notify, std::string(), error);
}

void ItemInterationController::setAsideUncommittedChanges() {
    if (informationIsNotAvailable()) return;
    // Every commit starts by taking back what an earlier one set aside, so
    // one holder keeps them all.
    restoreSetAsideChanges();
    setAsideChanges_ = ItemSetAsideChanges::setAside(item_);
}

void ItemInterationController::restoreSetAsideChanges() {
    if (!setAsideChanges_) return;
    auto aside = std::move(setAsideChanges_);
    aside->restore();
}

bool ItemInterationController::firstMainThreadCommitOperation() {
    platform::assertMainQueue();
    // Changes of a failed commit come back for this commit only.
    restoreSetAsideChanges();
    if (informationIsNotAvailable()) return false;
    if (!mustBeDeleted_ && isItemInCreationState() && !prepareThumbnailAndMiniatureWithoutSavingInDB_) {
        setItemInNormalState();
        itemIsNotYetInDB_ = true;
    }
    if (!hasBeenUpdated_) return false;
    item_->setMODIFIED_DATE(file_Representation::timeStamp());
    if (mustBeDeleted_) return true;
    updateCountInfo();
    if (requiereThumbnailRegeneration_) generateThumbnailAndOtherCache();
    return true;
}

struct ItemInterationController::DiskSnapshot {
    std::shared_ptr<ContextObject> store;
    bool mustDelete = false;
    std::optional<fs::path> itemDir;
    std::optional<fs::path> cacheDir;
    std::shared_ptr<const platform::Value> fileInfo;
    std::optional<fs::path> infoURL;
    std::optional<fs::path> importSource;
    std::optional<fs::path> importURL;
    // The source is only read: it stays once the commit has succeeded.
    bool importSourceIsCopied = false;
    std::optional<std::string> deviceID;
    std::optional<SecureBytes> key;
    // The pending image slots (icon, document images, preview, cards).
    std::shared_ptr<ImageDiskSnapshot> images;
    // Results, read back on the main queue.
    bool infoWritten = false;
    bool importDone = false;
};

std::shared_ptr<ItemInterationController::DiskSnapshot> ItemInterationController::takeDiskSnapshot(
    bool refreshKeyRecord) {
    auto snapshot = std::make_shared<DiskSnapshot>();
    snapshot->store = context_;
    snapshot->mustDelete = mustBeDeleted_;
    snapshot->itemDir = urlForItemDir();
    snapshot->cacheDir = urlForItemCacheDir();
    if (mustBeDeleted_) return snapshot;
    snapshot->deviceID = deviceID();
    // The key record is database work: it stays on the main queue.
    if (snapshot->deviceID && refreshKeyRecord) Keys::updateDataKeyForDeviceID(context_, *snapshot->deviceID);
    snapshot->images = takeImageDiskSnapshot();
    // A new item in the images-only mode writes its card images alone.
    if (prepareThumbnailAndMiniatureWithoutSavingInDB_ && isItemInCreationState()) return snapshot;
    if (cacheFileInfoToBeSaved_ && cacheFileInfo_) {
        snapshot->fileInfo = cacheFileInfo_;
        snapshot->infoURL = urlForFileType(FileTypeItemInfo);
    }
    if (cacheFileToImportToBeSaved_ && cacheFileToImport_) {
        snapshot->importSource = cacheFileToImport_;
        snapshot->importURL = urlForFileType(FileTypeFileDocument);
        snapshot->importSourceIsCopied = cacheFileToImportIsCopied_;
        if (snapshot->deviceID) snapshot->key = DataKeyFactory::sharedInstance()->getDataKeyForDevice(*snapshot->deviceID);
    }
    return snapshot;
}

namespace {

platform::Error diskError(const std::string& what) {
    return platform::Error::withDescription(platform::NSCocoaErrorDomain, 0, what);
}

// The incoming file, encrypted (or copied clear for an item without device)
// into its place; the source is left where it is. The destination is
// replaced atomically, so a failure keeps the previous document.
bool importDocument(const fs::path& source, const fs::path& destination, const std::optional<std::string>& deviceID,
                    const std::optional<SecureBytes>& key, platform::Error* error) {
    if (!file_information::fileExist(source)) return platform::fail(error, diskError("the file to import is missing"));
    if (file_information::isDirectory(source)) {
        // A document package is stored as the encrypted zip archive of the folder.
        if (deviceID && !key)
            return platform::fail(error, diskError("the data key of the item's device is not loaded"));
        file_structure::createParentDirIfNecessary(destination);
        return DocumentPackage::storePackageAtPath(
            source, destination, key ? std::optional<std::span<const uint8_t>>(key->span()) : std::nullopt, error);
    }
    file_structure::createParentDirIfNecessary(destination);
    if (deviceID) {
        if (!key) return platform::fail(error, diskError("the data key of the item's device is not loaded"));
        return FileCipher::encryptFileAtPath(source, destination, key->span(), error);
    }
    static std::atomic<unsigned> counter{0};
    const fs::path temporary =
        destination.parent_path() / (".import-" + std::to_string(counter++) + "-" + destination.filename().string());
    if (!platform::NSFileManager::copyItemAtPath(source, temporary, error)) return false;
    if (!platform::NSFileManager::replaceItemAtPath(destination, temporary, error) &&
        !platform::NSFileManager::moveItemAtPath(temporary, destination, error)) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

// Inside an open batch of atomic writes the document is made under a
// temporary name beside its place and handed to the batch, which renames it
// together with the item's other files once they are all durable (and puts
// the previous document back when the batch's records are not saved);
// otherwise it reaches its place at once.
bool importDocumentIntoPlace(const fs::path& source, const fs::path& destination,
                             const std::optional<std::string>& deviceID, const std::optional<SecureBytes>& key,
                             platform::Error* error) {
    auto* batch = platform::AtomicWriteBatch::current();
    if (!batch) return importDocument(source, destination, deviceID, key, error);
    const fs::path staged = platform::AtomicWriteBatch::temporaryPathFor(destination);
    if (!importDocument(source, staged, deviceID, key, error)) {
        std::error_code ignored;
        fs::remove_all(staged, ignored);
        return false;
    }
    batch->defer(staged, destination);
    return true;
}

}  // namespace

bool ItemInterationController::runDiskSnapshot(DiskSnapshot& snapshot, platform::Error* error) {
    auto& store = *snapshot.store;
    if (snapshot.mustDelete) {
        bool removed = true;
        if (snapshot.itemDir && file_information::fileExist(*snapshot.itemDir))
            store.removeFile(*snapshot.itemDir, [&removed](bool ok) { removed = ok; });
        if (snapshot.cacheDir && file_information::fileExist(*snapshot.cacheDir))
            file_structure::removeFile(*snapshot.cacheDir);
        return removed ? true : platform::fail(error, diskError("the item's files could not be deleted"));
    }
    if (snapshot.fileInfo) {
        if (!snapshot.infoURL) return platform::fail(error, diskError("the item has no folder"));
        bool written = false;
        store.writeDictionnary(*snapshot.fileInfo, *snapshot.infoURL, [&written](bool ok) { written = ok; });
        if (!written) return platform::fail(error, diskError("the item information could not be written"));
        snapshot.infoWritten = true;
    }
    if (snapshot.images && !runImageWritesBeforeImport(*snapshot.images, error)) return false;
    if (snapshot.importSource) {
        if (!snapshot.importURL) return platform::fail(error, diskError("the item has no folder"));
        if (!importDocumentIntoPlace(*snapshot.importSource, *snapshot.importURL, snapshot.deviceID, snapshot.key,
                                     error))
            return false;
        store.sendSyncModificationAtURL(*snapshot.importURL);
        snapshot.importDone = true;
    }
    if (snapshot.images && !runImageWritesAfterImport(*snapshot.images, error)) return false;
    return true;
}

void ItemInterationController::applyDiskResult(const DiskSnapshot& snapshot) {
    if (snapshot.images) applyImageDiskResult(*snapshot.images);
    if (snapshot.infoWritten) {
        cacheFileInfo_.reset();
        cacheFileInfoToBeSaved_ = false;
    }
    if (snapshot.importDone) {
        if (!snapshot.importSourceIsCopied) importedSourcesToRemove_.push_back(*snapshot.importSource);
        cacheFileToImport_.reset();
        cacheFileToImportToBeSaved_ = false;
        cacheFileToImportIsCopied_ = false;
    }
}

bool ItemInterationController::commitOnDiskFileInfo(platform::Error* error) {
    platform::assertMainQueue();
    if (!cacheFileInfoToBeSaved_) return true;
    auto snapshot = takeDiskSnapshot();
    snapshot->importSource.reset();
    snapshot->images.reset();
    const bool ok = runDiskSnapshot(*snapshot, error);
    applyDiskResult(*snapshot);
    return ok;
}

bool ItemInterationController::commitOnDiskImportDoc(platform::Error* error) {
    platform::assertMainQueue();
    if (!cacheFileToImportToBeSaved_) return true;
    auto snapshot = takeDiskSnapshot();
    snapshot->fileInfo.reset();
    snapshot->images.reset();
    const bool ok = runDiskSnapshot(*snapshot, error);
    applyDiskResult(*snapshot);
    return ok;
}

bool ItemInterationController::saveChangeOnDisk(platform::Error* error) {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return platform::fail(error, ItemErrors::itemNotAvailable());
    auto snapshot = takeDiskSnapshot();
    const bool ok = runDiskSnapshot(*snapshot, error);
    applyDiskResult(*snapshot);
    return ok;
}

void ItemInterationController::removeImportedSources() {
    // The store holds the document now and the record that names it is
    // saved: only from here on is the incoming file no longer needed.
    for (const auto& source : importedSourcesToRemove_) {
        std::error_code ignored;
        fs::remove_all(source, ignored);
    }
    importedSourcesToRemove_.clear();
}

bool ItemInterationController::commitFailed(const platform::Error& cause, platform::Error* error) {
    DDLogError("item commit failed: {}", cause.localizedDescription().c_str());
    ErrorManagement::displayCriticalError(cause, "commit item");
    return platform::fail(error, cause);
}

bool ItemInterationController::dataChangesAndThumbnailAreUpToDateNowWithSendNotification(bool notify,
                                                                                       platform::Error* error) {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return platform::fail(error, ItemErrors::itemNotAvailable());
    if (mustBeDeleted_) {
        const auto category = categoryID().value_or("");
        const auto id = itemID().value_or("");
        auto moc = item_->managedObjectContext();
        moc->deleteObject(item_);
        // The files are gone: a deletion is always pushed to synchronisation.
        myItemFileSize_ = 0;
        // A refused save keeps the deletion pending in the context (the next
        // save retries it); other items' pending edits are left alone.
        if (!context_->commitObject(item_))
            return platform::fail(error, ItemErrors::saveFailed(diskError("the deletion was not saved")));
        hasBeenDeleted_ = true;
        if (notify && AuthenticationManagement::isAuthenticated())
            sendRefreshCategoryContentFromCatItemID(category, id);
    } else if (!prepareThumbnailAndMiniatureWithoutSavingInDB_) {
        // (The images-only mode writes pictures and leaves the store alone.)
        // Measured at every commit, after this commit's files are written.
        myItemFileSize_ = fileSize();
        const bool saved = isItemFileTooBigForCloudKit()
                               ? EncFileManagement::sharedInstance()->saveDBInContext(item_->managedObjectContext())
                               : context_->commitObject(item_);
        if (!saved) return platform::fail(error, ItemErrors::saveFailed(diskError("the store did not save the item")));
        // Announced once the record is in its store, never before.
        if (notify) sendNecessaryNotificationFromContext(std::string());
    }
    itemIsNotYetInDB_ = false;
    hasBeenUpdated_ = false;
    requiereThumbnailRegeneration_ = false;
    requiereCategoryCountRegeneration_ = false;
    requiereFavoriteCountChange_ = false;
    removeImportedSources();
    return true;
}

void ItemInterationController::removeFilesOfFailedNewItem(const DiskSnapshot& snapshot) {
    std::vector<fs::path> paths;
    for (const auto& path : {snapshot.infoURL, snapshot.importURL})
        if (path) paths.push_back(*path);
    if (snapshot.images) {
        auto images = imagePathsOf(*snapshot.images);
        paths.insert(paths.end(), images.begin(), images.end());
    }
    std::error_code ec;
    for (const auto& path : paths)
        if (fs::is_regular_file(path, ec)) fs::remove(path, ec);
    // Removed only when empty: nothing else of the item is touched.
    for (const auto& folder : {snapshot.itemDir, snapshot.cacheDir})
        if (folder && fs::is_directory(*folder, ec) && fs::is_empty(*folder, ec)) fs::remove(*folder, ec);
}

bool ItemInterationController::commitChangesWithChangeNotificationFromContext(bool notify, const std::string&,
                                                                            platform::Error* error) {
    platform::assertMainQueue();
    if (!firstMainThreadCommitOperation()) return false;
    if (informationIsNotAvailable()) return platform::fail(error, ItemErrors::itemNotAvailable());
    auto snapshot = takeDiskSnapshot();
    platform::Error cause;
    const bool written = runDiskSnapshot(*snapshot, &cause);
    if (written && dataChangesAndThumbnailAreUpToDateNowWithSendNotification(notify, &cause)) {
        applyDiskResult(*snapshot);
        removeImportedSources();
        return true;
    }
    // The record stays as edited, out of the shared context: no other item's
    // save can write it (a new one would become an item without its
    // document); this item's next commit brings it back and retries. A new
    // item keeps its documents pending and leaves no file behind. A refused
    // deletion (its files are gone) stays pending in the context instead.
    if (written && mustBeDeleted_) return commitFailed(cause, error);
    if (itemIsNotYetInDB_) {
        item_->setSTATUS(kStatusInCreation);
        removeFilesOfFailedNewItem(*snapshot);
    } else {
        applyDiskResult(*snapshot);
    }
    setAsideUncommittedChanges();
    return commitFailed(cause, error);
}

void ItemInterationController::commitChangesWithChangeNotificationAsynch(bool notify,
                                                                        const CommitCompletion& completion) {
    platform::assertMainQueue();
    const std::string id = itemID().value_or("");
    if (isSavingOnDisk_) return completion(false, id);
    isSavingOnDisk_ = true;
    if (!firstMainThreadCommitOperation()) {
        isSavingOnDisk_ = false;
        return completion(false, id);
    }
    // The worker's references to the controller and to the snapshot (which
    // holds the store) are let go on the main queue, whichever goes last.
    platform::MainQueueReleased<ItemInterationController> self(shared_from_this());
    platform::MainQueueReleased<DiskSnapshot> snapshot(takeDiskSnapshot());
    DDLogInfo("1-launch operation on queue");
    platform::DispatchQueue::global(platform::DispatchPriority::Default)->async([self, snapshot, notify, completion,
                                                                                 id] {
        DDLogInfo("2-start operation on queue");
        auto cause = std::make_shared<platform::Error>();
        const bool written = runDiskSnapshot(*snapshot, cause.get());
        DDLogInfo("3-finish operation on queue");
        platform::DispatchQueue::main()->async([self = self.get(), snapshot = snapshot.get(), notify, completion, id,
                                                written, cause] {
            DDLogInfo("4-update on main thread");
            const bool ok =
                written && self->dataChangesAndThumbnailAreUpToDateNowWithSendNotification(notify, cause.get());
            if (ok) {
                self->applyDiskResult(*snapshot);
                self->removeImportedSources();
            } else {
                self->commitFailed(*cause, nullptr);
                // A new item whose files could not be written, or whose record
                // the store refused, is removed again with every file it
                // wrote; its incoming file stays where it was. Another item
                // keeps its changes out of the shared context until its own
                // next commit.
                if (self->itemIsNotYetInDB_) {
                    removeFilesOfFailedNewItem(*snapshot);
                    self->DEPRECATED_undoCreation();
                    self->itemIsNotYetInDB_ = false;
                } else {
                    self->applyDiskResult(*snapshot);
                    if (!written || !self->mustBeDeleted_) self->setAsideUncommittedChanges();
                }
            }
            self->isSavingOnDisk_ = false;
            completion(ok, id);
        });
    });
}

platform::Value ItemInterationController::notifChangeInfo() {
    platform::assertMainQueue();
    platform::Value info;
    if (auto category = categoryID()) info.set("catList", platform::Value::Array{platform::Value(*category)});
    if (auto id = itemID()) info.set("itemList", platform::Value::Array{platform::Value(*id)});
    return info;
}

// ---- Notifications ----

void ItemInterationController::sendChangeOnItem(const std::string& categoryID, const std::string& itemID) {
    platform::Value info;
    info.set("catList", platform::Value::Array{platform::Value(categoryID)});
    info.set("itemList", platform::Value::Array{platform::Value(itemID)});
    info.set("itemChangeType", kItemChangeUpdate);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kChangeOnItemNotification, nullptr, info);
}

void ItemInterationController::sendItemChangedNotification() {
    platform::assertMainQueue();
    sendChangeOnItem(categoryID().value_or(""), itemID().value_or(""));
    triggerKVosNotifications();
    DDLogInfo("end send refresh content");
}

void ItemInterationController::sendRefreshCategoryContentFromCatItemID(const std::string& categoryID,
                                                                       const std::string& itemID) {
    platform::assertMainQueue();
    sendChangeOnItem(categoryID, itemID);
    triggerKVosNotifications();
    DDLogInfo("end send refresh content");
}

void ItemInterationController::sendRefreshFavoriteCat() {
    platform::assertMainQueue();
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kCategoryFavoriteNeedToRefreshNotification);
}

void ItemInterationController::sendChangeStatusNotificationFromContext(const std::optional<std::string>& contextWord) {
    platform::assertMainQueue();
    platform::Value info;
    info.set("itemID", itemID().value_or(""));
    info.set("context", contextWord.value_or(""));
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kStatusItemChangedNotification, ItemStatusManager::notificationObjectForStatus(status()), info);
    triggerKVosNotifications();
}

void ItemInterationController::sendNotificationForItemToBeVisibleAnimated(bool animated) {
    platform::assertMainQueue();
    platform::Value info;
    info.set("itemID", itemID().value_or(""));
    // The list scrolls with animation exactly when "animated" is present and
    // YES, so a YES argument asks for a scroll without animation.
    if (!animated) info.set("animated", true);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kItemMustBeVisibleNotification, ItemStatusManager::notificationObjectForStatus(status()), info);
}

void ItemInterationController::sendNecessaryNotificationFromContext(const std::optional<std::string>&) {
    platform::assertMainQueue();
    if (!AuthenticationManagement::isAuthenticated()) return;
    if ((hasBeenUpdated_ || requiereCategoryCountRegeneration_) && !mustBeDeleted_) sendItemChangedNotification();
    if (requiereFavoriteCountChange_ && !mustBeDeleted_) sendRefreshFavoriteCat();
}

void ItemInterationController::triggerKVosNotifications() {
    platform::assertMainQueue();
    for (const char* key : kDisplayKeys) triggerChangeValueForKey(key);
}

void ItemInterationController::registerNotification() {
    platform::assertMainQueue();
    auto& center = platform::NSNotificationCenter::defaultCenter();
    std::weak_ptr<ItemInterationController> weakSelf = weak_from_this();
    observations_.push_back(center.addObserverForName(kStatusItemChangedNotification, nullptr,
                                                      [weakSelf](const platform::NSNotification& n) {
                                                          if (auto self = weakSelf.lock()) self->itemStatusChanged(n);
                                                      }));
    observations_.push_back(center.addObserverForName(kTriggerKVOOnItemNotification, nullptr,
                                                      [weakSelf](const platform::NSNotification& n) {
                                                          if (auto self = weakSelf.lock()) self->triggerKVOOnItem(n);
                                                      }));
}

void ItemInterationController::removeNotification() { observations_.clear(); }

void ItemInterationController::itemStatusChanged(const platform::NSNotification& notification) {
    platform::assertMainQueue();
    const auto* id = notification.userInfo["itemID"].string();
    if (!id || itemID() != *id) return;
    triggerChangeValueForKey("iCloudStatusIcon");
    triggerChangeValueForKey("iCloudStatusIconString");
}

void ItemInterationController::triggerKVOOnItem(const platform::NSNotification& notification) {
    platform::assertMainQueue();
    const auto* id = notification.userInfo["itemID"].string();
    if (!id || itemID() != *id) return;
    triggerKVosNotifications();
    triggerChangeValueForKey(kOrderKey);
}

}  // namespace kestrin
