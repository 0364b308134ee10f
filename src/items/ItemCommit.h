#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace kestrin {

class ItemInterationController;
class ItemServices;
class ItemSetAsideChanges;

// The change flags of one item and the commit that writes its changes: the
// record to its store and the pending documents and pictures to disk, from a
// snapshot taken on the main queue so that a worker never touches the
// controller or the records. Owned by the item's controller (which outlives
// it); main thread, like the records.
class ItemCommit {
public:
    // `services` are the owner's, which outlive this collaborator.
    ItemCommit(ItemInterationController& owner, const ItemServices& services);
    ~ItemCommit();
    ItemCommit(const ItemCommit&) = delete;
    ItemCommit& operator=(const ItemCommit&) = delete;

    // ---- Change flags ----
    void changeOccuredAndIsVisibleInThumbnailImpactCategoryCountFavoriteCriteria(bool visibleInThumbnail,
                                                                                 bool impactCategoryCount,
                                                                                 bool favoriteCriteria);
    bool hasBeenUpdated() const { return hasBeenUpdated_; }
    bool requiereThumbnailRegeneration() const { return requiereThumbnailRegeneration_; }
    bool requiereCategoryCountRegeneration() const { return requiereCategoryCountRegeneration_; }
    bool requiereFavoriteCountChange() const { return requiereFavoriteCountChange_; }
    // Marked for deletion: the next commit deletes the record and its files.
    bool mustBeDeleted() const { return mustBeDeleted_; }
    void markForDeletion() { mustBeDeleted_ = true; }
    // The deletion is saved: the controller is unavailable from then on.
    bool hasBeenDeleted() const { return hasBeenDeleted_; }
    // This commit is the item's first: a failure puts it back in creation.
    bool itemIsNotYetInDB() const { return itemIsNotYetInDB_; }
    bool isSavingOnDisk() const { return isSavingOnDisk_; }

    // ---- The commit (see ItemInterationController) ----
    bool commitChangesWithChangeNotificationFromContext(bool notify, platform::Error* error);
    using CommitCompletion = std::function<void(bool, const std::string&)>;
    void commitChangesWithChangeNotificationAsynch(bool notify, const CommitCompletion& completion);
    bool firstMainThreadCommitOperation();
    bool saveChangeOnDisk(platform::Error* error);
    bool dataChangesAndThumbnailAreUpToDateNowWithSendNotification(bool notify, platform::Error* error);
    // The pending information form, or the pending document, written alone.
    bool commitOnDiskFileInfo(platform::Error* error);
    bool commitOnDiskImportDoc(platform::Error* error);

    // ---- Steps for a commit of many items (ItemBatchCommit) ----
    // What the disk step writes, taken on the main queue. A batch refreshes
    // the key records once for all its items and asks for no refresh here.
    struct DiskSnapshot;
    std::shared_ptr<DiskSnapshot> takeDiskSnapshot(bool refreshKeyRecord = true);
    // Any thread; touches only the snapshot and the files it names.
    static bool runDiskSnapshot(DiskSnapshot& snapshot, platform::Error* error);
    // Main queue: the slots the snapshot wrote are emptied.
    void applyDiskResult(const DiskSnapshot& snapshot);
    // After a failed commit: the item's unsaved changes leave the shared
    // context (so no other save writes them) until its own next commit; a
    // new item goes back to its creation state.
    void setAsideUncommittedChanges();
    void failedNewItemBackInCreation();
    bool hasSetAsideChanges() const { return setAsideChanges_ != nullptr; }
    // The item's size measured again once its files are written (0 for a
    // deletion), or forgotten so that the next reading measures it.
    void measureItemFileSize();
    void forgetItemFileSize();
    // The deletion of the record is saved.
    void deletionIsSaved() { hasBeenDeleted_ = true; }
    // The record is saved: the flags are cleared and the imported sources
    // that were moved in are removed.
    void changesAreSaved();

private:
    bool commitFailed(const platform::Error& cause, platform::Error* error);
    // A failed commit of a new item: the files its disk step wrote (or began
    // to write) are removed, and its folders when that leaves them empty; the
    // pending documents stay for the next commit.
    static void removeFilesOfFailedNewItem(const DiskSnapshot& snapshot);
    void restoreSetAsideChanges();
    void removeImportedSources();

    ItemInterationController& owner_;
    const ItemServices& services_;
    bool hasBeenUpdated_ = false;
    bool requiereThumbnailRegeneration_ = false;
    bool requiereCategoryCountRegeneration_ = false;
    bool requiereFavoriteCountChange_ = false;
    bool itemIsNotYetInDB_ = false;
    std::shared_ptr<ItemSetAsideChanges> setAsideChanges_;
    bool mustBeDeleted_ = false;
    bool hasBeenDeleted_ = false;
    bool isSavingOnDisk_ = false;
    // Imported files that reached the store; removed once the commit succeeded.
    std::vector<std::filesystem::path> importedSourcesToRemove_;
};

}  // namespace kestrin
