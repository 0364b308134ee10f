// The change flags of an item and the commit of its record, documents and
// pictures.
#include "items/ItemCommit.h"

#include <atomic>
#include <filesystem>

#include "crypto/DataKeyFactory.h"
#include "crypto/FileCipher.h"
#include "crypto/SecureBytes.h"
#include "items/ItemErrors.h"
#include "items/ItemFiles.h"
#include "items/ItemInterationController.h"
#include "items/ItemPictures.h"
#include "items/ItemServices.h"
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

ItemCommit::ItemCommit(ItemInterationController& owner, const ItemServices& services)
    : owner_(owner), services_(services) {}

ItemCommit::~ItemCommit() = default;

// ---- Change flags ----

void ItemCommit::changeOccuredAndIsVisibleInThumbnailImpactCategoryCountFavoriteCriteria(
    bool visibleInThumbnail, bool impactCategoryCount, bool favoriteCriteria) {
    platform::assertMainQueue();
    hasBeenUpdated_ = true;
    if (visibleInThumbnail) requiereThumbnailRegeneration_ = true;
    if (impactCategoryCount) requiereCategoryCountRegeneration_ = true;
    if (favoriteCriteria) requiereFavoriteCountChange_ = true;
}

// ---- The commit ----

void ItemCommit::setAsideUncommittedChanges() {
    if (owner_.informationIsNotAvailable()) return;
    // Every commit starts by taking back what an earlier one set aside, so
    // one holder keeps them all.
    restoreSetAsideChanges();
    setAsideChanges_ = ItemSetAsideChanges::setAside(owner_.item());
}

void ItemCommit::failedNewItemBackInCreation() {
    if (itemIsNotYetInDB_) owner_.item()->setSTATUS(ItemInterationController::kStatusInCreation);
}

void ItemCommit::measureItemFileSize() { owner_.files().setItemFileSize(mustBeDeleted_ ? 0 : owner_.fileSize()); }

void ItemCommit::forgetItemFileSize() { owner_.files().setItemFileSize(0); }

void ItemCommit::changesAreSaved() {
    itemIsNotYetInDB_ = false;
    hasBeenUpdated_ = false;
    requiereThumbnailRegeneration_ = false;
    requiereCategoryCountRegeneration_ = false;
    requiereFavoriteCountChange_ = false;
    removeImportedSources();
}

void ItemCommit::restoreSetAsideChanges() {
    if (!setAsideChanges_) return;
    auto aside = std::move(setAsideChanges_);
    aside->restore();
}

bool ItemCommit::firstMainThreadCommitOperation() {
    platform::assertMainQueue();
    // Changes of a failed commit come back for this commit only.
    restoreSetAsideChanges();
    if (owner_.informationIsNotAvailable()) return false;
    if (!mustBeDeleted_ && owner_.isItemInCreationState() &&
        !owner_.isPreparingThumbnailAndMiniatureWithoutSavingInDB()) {
        owner_.setItemInNormalState();
        itemIsNotYetInDB_ = true;
    }
    if (!hasBeenUpdated_) return false;
    owner_.item()->setMODIFIED_DATE(file_Representation::timeStamp());
    if (mustBeDeleted_) return true;
    owner_.updateCountInfo();
    if (requiereThumbnailRegeneration_) owner_.generateThumbnailAndOtherCache();
    return true;
}

struct ItemCommit::DiskSnapshot {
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
    std::shared_ptr<ItemPictures::ImageDiskSnapshot> images;
    // Results, read back on the main queue.
    bool infoWritten = false;
    bool importDone = false;
};

std::shared_ptr<ItemCommit::DiskSnapshot> ItemCommit::takeDiskSnapshot(bool refreshKeyRecord) {
    auto snapshot = std::make_shared<DiskSnapshot>();
    snapshot->store = owner_.context();
    snapshot->mustDelete = mustBeDeleted_;
    snapshot->itemDir = owner_.urlForItemDir();
    snapshot->cacheDir = owner_.urlForItemCacheDir();
    if (mustBeDeleted_) return snapshot;
    snapshot->deviceID = owner_.deviceID();
    // The key record is database work: it stays on the main queue.
    if (snapshot->deviceID && refreshKeyRecord) Keys::updateDataKeyForDeviceID(owner_.context(), *snapshot->deviceID);
    snapshot->images = owner_.pictures().takeImageDiskSnapshot();
    // A new item in the images-only mode writes its card images alone.
    if (owner_.isPreparingThumbnailAndMiniatureWithoutSavingInDB() && owner_.isItemInCreationState()) return snapshot;
    if (owner_.files().cacheFileInfoToBeSaved() && owner_.files().cacheFileInfo()) {
        snapshot->fileInfo = owner_.files().cacheFileInfo();
        snapshot->infoURL = owner_.urlForFileType(FileTypeItemInfo);
    }
    if (owner_.files().cacheFileToImportToBeSaved() && owner_.files().cacheFileToImport()) {
        snapshot->importSource = owner_.files().cacheFileToImport();
        snapshot->importURL = owner_.urlForFileType(FileTypeFileDocument);
        snapshot->importSourceIsCopied = owner_.files().cacheFileToImportIsCopied();
        if (snapshot->deviceID)
            snapshot->key = services_.dataKeys().getDataKeyForDevice(*snapshot->deviceID);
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

bool ItemCommit::runDiskSnapshot(DiskSnapshot& snapshot, platform::Error* error) {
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
    if (snapshot.images && !ItemPictures::runImageWritesBeforeImport(*snapshot.images, error)) return false;
    if (snapshot.importSource) {
        if (!snapshot.importURL) return platform::fail(error, diskError("the item has no folder"));
        if (!importDocumentIntoPlace(*snapshot.importSource, *snapshot.importURL, snapshot.deviceID, snapshot.key,
                                     error))
            return false;
        store.sendSyncModificationAtURL(*snapshot.importURL);
        snapshot.importDone = true;
    }
    if (snapshot.images && !ItemPictures::runImageWritesAfterImport(*snapshot.images, error)) return false;
    return true;
}

void ItemCommit::applyDiskResult(const DiskSnapshot& snapshot) {
    if (snapshot.images) owner_.pictures().applyImageDiskResult(*snapshot.images);
    if (snapshot.infoWritten) owner_.files().clearPendingFileInfo();
    if (snapshot.importDone) {
        if (!snapshot.importSourceIsCopied) importedSourcesToRemove_.push_back(*snapshot.importSource);
        owner_.files().clearPendingImport();
    }
}

bool ItemCommit::commitOnDiskFileInfo(platform::Error* error) {
    platform::assertMainQueue();
    if (!owner_.files().cacheFileInfoToBeSaved()) return true;
    auto snapshot = takeDiskSnapshot();
    snapshot->importSource.reset();
    snapshot->images.reset();
    const bool ok = runDiskSnapshot(*snapshot, error);
    applyDiskResult(*snapshot);
    return ok;
}

bool ItemCommit::commitOnDiskImportDoc(platform::Error* error) {
    platform::assertMainQueue();
    if (!owner_.files().cacheFileToImportToBeSaved()) return true;
    auto snapshot = takeDiskSnapshot();
    snapshot->fileInfo.reset();
    snapshot->images.reset();
    const bool ok = runDiskSnapshot(*snapshot, error);
    applyDiskResult(*snapshot);
    return ok;
}

bool ItemCommit::saveChangeOnDisk(platform::Error* error) {
    platform::assertMainQueue();
    if (owner_.informationIsNotAvailable()) return platform::fail(error, ItemErrors::itemNotAvailable());
    auto snapshot = takeDiskSnapshot();
    const bool ok = runDiskSnapshot(*snapshot, error);
    applyDiskResult(*snapshot);
    return ok;
}

void ItemCommit::removeImportedSources() {
    // The store holds the document now and the record that names it is
    // saved: only from here on is the incoming file no longer needed.
    for (const auto& source : importedSourcesToRemove_) {
        std::error_code ignored;
        fs::remove_all(source, ignored);
    }
    importedSourcesToRemove_.clear();
}

bool ItemCommit::commitFailed(const platform::Error& cause, platform::Error* error) {
    DDLogError("item commit failed: {}", cause.localizedDescription().c_str());
    ErrorManagement::displayCriticalError(cause, "commit item");
    return platform::fail(error, cause);
}

bool ItemCommit::dataChangesAndThumbnailAreUpToDateNowWithSendNotification(bool notify, platform::Error* error) {
    platform::assertMainQueue();
    if (owner_.informationIsNotAvailable()) return platform::fail(error, ItemErrors::itemNotAvailable());
    const auto& item = owner_.item();
    const auto& store = owner_.context();
    if (mustBeDeleted_) {
        const auto category = owner_.categoryID().value_or("");
        const auto id = owner_.itemID().value_or("");
        auto moc = item->managedObjectContext();
        moc->deleteObject(item);
        // The files are gone: a deletion is always pushed to synchronisation.
        forgetItemFileSize();
        // A refused save keeps the deletion pending in the context (the next
        // save retries it); other items' pending edits are left alone.
        if (!store->commitObject(item))
            return platform::fail(error, ItemErrors::saveFailed(diskError("the deletion was not saved")));
        hasBeenDeleted_ = true;
        if (notify && AuthenticationManagement::isAuthenticated())
            owner_.sendRefreshCategoryContentFromCatItemID(category, id);
    } else if (!owner_.isPreparingThumbnailAndMiniatureWithoutSavingInDB()) {
        // (The images-only mode writes pictures and leaves the store alone.)
        // Measured at every commit, after this commit's files are written.
        measureItemFileSize();
        // An item over the record service's size limit (262,144,000 bytes)
        // is saved in the local store only, never pushed: the service would
        // refuse the upload, and the refused record would be sent again at
        // every synchronisation. It stays on this device until a later
        // commit finds it small enough.
        const bool saved = owner_.isItemFileTooBigForCloudKit()
                               ? EncFileManagement::saveDBInContext(item->managedObjectContext())
                               : store->commitObject(item);
        if (!saved) return platform::fail(error, ItemErrors::saveFailed(diskError("the store did not save the item")));
        // Announced once the record is in its store, never before.
        if (notify) owner_.sendNecessaryNotificationFromContext(std::string());
    }
    changesAreSaved();
    return true;
}

void ItemCommit::removeFilesOfFailedNewItem(const DiskSnapshot& snapshot) {
    std::vector<fs::path> paths;
    for (const auto& path : {snapshot.infoURL, snapshot.importURL})
        if (path) paths.push_back(*path);
    if (snapshot.images) {
        auto images = ItemPictures::imagePathsOf(*snapshot.images);
        paths.insert(paths.end(), images.begin(), images.end());
    }
    std::error_code ec;
    for (const auto& path : paths)
        if (fs::is_regular_file(path, ec)) fs::remove(path, ec);
    // Removed only when empty: nothing else of the item is touched.
    for (const auto& folder : {snapshot.itemDir, snapshot.cacheDir})
        if (folder && fs::is_directory(*folder, ec) && fs::is_empty(*folder, ec)) fs::remove(*folder, ec);
}

bool ItemCommit::commitChangesWithChangeNotificationFromContext(bool notify, platform::Error* error) {
    platform::assertMainQueue();
    if (!firstMainThreadCommitOperation()) return false;
    if (owner_.informationIsNotAvailable()) return platform::fail(error, ItemErrors::itemNotAvailable());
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
        failedNewItemBackInCreation();
        removeFilesOfFailedNewItem(*snapshot);
    } else {
        applyDiskResult(*snapshot);
    }
    setAsideUncommittedChanges();
    return commitFailed(cause, error);
}

void ItemCommit::commitChangesWithChangeNotificationAsynch(bool notify, const CommitCompletion& completion) {
    platform::assertMainQueue();
    const std::string id = owner_.itemID().value_or("");
    if (isSavingOnDisk_) return completion(false, id);
    isSavingOnDisk_ = true;
    if (!firstMainThreadCommitOperation()) {
        isSavingOnDisk_ = false;
        return completion(false, id);
    }
    // The worker's references to the controller and to the snapshot (which
    // holds the store) are let go on the main queue, whichever goes last.
    platform::MainQueueReleased<ItemInterationController> self(owner_.shared_from_this());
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
            // The controller is held until here, and with it this commit.
            ItemCommit& commit = self->itemCommit();
            const bool ok =
                written && commit.dataChangesAndThumbnailAreUpToDateNowWithSendNotification(notify, cause.get());
            if (ok) {
                commit.applyDiskResult(*snapshot);
                commit.removeImportedSources();
            } else {
                commit.commitFailed(*cause, nullptr);
                // A new item whose files could not be written, or whose record
                // the store refused, is removed again with every file it
                // wrote; its incoming file stays where it was. Another item
                // keeps its changes out of the shared context until its own
                // next commit.
                if (commit.itemIsNotYetInDB_) {
                    removeFilesOfFailedNewItem(*snapshot);
                    self->DEPRECATED_undoCreation();
                    commit.itemIsNotYetInDB_ = false;
                } else {
                    commit.applyDiskResult(*snapshot);
                    if (!written || !commit.mustBeDeleted_) commit.setAsideUncommittedChanges();
                }
            }
            commit.isSavingOnDisk_ = false;
            completion(ok, id);
        });
    });
}

}  // namespace kestrin
