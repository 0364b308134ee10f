// What a category controller does to a category as a whole: deletion with
// its items, files and dependent search views.
#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"

namespace kestrin {

// Tells whether a category as a whole may be deleted, moved or updated, sums its file sizes, and
// deletes it with what depends on it. The three permission checks refuse smart views and otherwise
// need the consent of each item, so an ordinary category without items passes. Deletion does not
// consult them; it goes from the items to the search views limited to the category, then to the
// folders and last to the record, whose identifier the earlier steps need.
bool CategoryInteractionController::canBeDeleted() const {
    platform::assertMainQueue();
    if (isSmartView()) return false;
    for (const auto& itemIC : itemICInCategory())
        if (!itemIC->canItemBeDeleted()) return false;
    return true;
}

bool CategoryInteractionController::canBeMoved() const {
    platform::assertMainQueue();
    if (isSmartView()) return false;
    for (const auto& itemIC : itemICInCategory())
        if (!itemIC->canItemBeMoved()) return false;
    return true;
}

bool CategoryInteractionController::canBeUpdated() const {
    platform::assertMainQueue();
    if (isSmartView()) return false;
    for (const auto& itemIC : itemICInCategory())
        if (!itemIC->canItemBeUpdated()) return false;
    return true;
}

int64_t CategoryInteractionController::fileSize() const {
    platform::assertMainQueue();
    int64_t total = 0;
    for (const auto& itemIC : itemICInCategory()) total += itemIC->fileSize();
    return total;
}

void CategoryInteractionController::deleteCategoryAssociatedFiles() const {
    platform::assertMainQueue();
    auto store = context();
    auto identifier = catID();
    if (!store || !identifier) return;
    // One pass for the category's folder in the store and one for its cache folder.
    for (bool cacheOnly : {false, true}) {
        auto dir = file_structure::URLForCategoryDir(*identifier, *store, cacheOnly);
        if (dir && file_information::fileExist(*dir)) file_structure::removeFile(*dir);
    }
}

bool CategoryInteractionController::deleteCatWithDBCommitAndNotifyRemoteSynchSystem(bool withDBCommit, bool notify) {
    platform::assertMainQueue();
    if (!cat_ || informationIsNotAvailable()) return false;
    // Among the smart views, only a search view can be deleted.
    if (isSmartView() && smartViewType() != kSearchView) return false;
    auto moc = cat_->managedObjectContext();
    auto store = context();
    if (!store) return false;
    bool allDone = true;
    if (!isSmartView()) {
        for (const auto& itemIC : itemICInCategory()) {
            itemIC->deleteItem();
            // The commit stands left of the && so that it runs for each item, even after an
            // earlier one failed.
            allDone = itemIC->commitChangesWithChangeNotification(false) && allDone;
        }
        const auto identifier = catID();
        for (const auto& view : vault_->stores()->getAllSmartViews()) {
            // Without the identifier check, a category lacking one would match the views that are
            // limited to no category, and delete them.
            if (!identifier || view->catID_search() != identifier) continue;
            auto viewIC = CategoryInteractionControllerWithCat(view, vault_);
            // The recursion ends after one level, since a search view is itself a smart view and
            // skips this block.
            allDone = viewIC->deleteCatWithDBCommitAndNotifyRemoteSynchSystem(withDBCommit, notify) && allDone;
        }
    }
    if (auto identifier = catID()) {
        auto storeDir = file_structure::URLForCategoryDir(*identifier, *store, false);
        if (storeDir && file_information::fileExist(*storeDir)) store->removeFile(*storeDir, nullptr);
        auto cacheDir = file_structure::URLForCategoryDir(*identifier, *store, true);
        if (cacheDir && file_information::fileExist(*cacheDir)) file_structure::removeFile(*cacheDir);
    }
    auto record = cat_;
    moc->deleteObject(record);
    // A failed commit of the record ends with false at once; failures among items or views do not
    // stop the deletion and show only in the final result.
    if (notify && !store->commitObject(record)) return false;
    return allDone;
}

}  // namespace kestrin
