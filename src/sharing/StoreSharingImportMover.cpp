/*
 * Moves received items from the import store into a vault category and then clears the restore
 * folder. The public method takes the folder lock, runs the private move and reports one result;
 * the private method checks every precondition before it touches an item. Cleaning up comes last
 * and only after a complete import, so a failure on the way leaves the store and folder in place.
 */
#include "sharing/StoreSharingImportMover.h"

#include <utility>

#include "backup/ArchiveFolderFlight.h"
#include "backup/SingleFlight.h"
#include "items/CategoryInteractionController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "sharing/SharingPackageServices.h"
#include "store/CATEGORY.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"

namespace kestrin {

StoreSharingImportMover::Services StoreSharingImportMover::live(
    std::function<std::optional<std::string>()> restoredCategoryID) {
    Services services;
    services.restoredCategoryID = std::move(restoredCategoryID);
    // Borrowed from the package services, so the mover opens the import store the same way as the
    // package reader.
    services.openImportStore = SharingPackageServices::live().openImportStore;
    services.removeRestoreFolder = [] {
        if (const auto folder = EncFileManagement::dirRestoreBackup())
            Vault::app()->files()->removeFileWithErrorManagementAtPath(*folder);
    };
    services.folderLock = &archiveFolderFlight();
    return services;
}

StoreSharingImportMover::StoreSharingImportMover(Services services) : services_(std::move(services)) {}

void StoreSharingImportMover::moveRestoredItemsInto(const std::shared_ptr<CategoryInteractionController>& category,
                                                    std::function<void(bool succeeded)> completion) {
    platform::assertMainQueue();
    SingleFlight* lock = services_.folderLock;
    bool moved = false;
    // Without a lock the move simply runs. A busy lock is not waited for: the result is false and
    // the caller may try again.
    if (!lock || lock->tryBegin()) {
        moved = move(category);
        // Given back before the completion runs, so the completion can itself start work that
        // needs the folders.
        if (lock) lock->end();
    } else {
        DDLogWarn("shared items not moved: another archive run holds the folders");
    }
    if (completion) completion(moved);
}

bool StoreSharingImportMover::move(const std::shared_ptr<CategoryInteractionController>& category) {
    const auto restored = services_.restoredCategoryID ? services_.restoredCategoryID() : std::nullopt;
    auto store = services_.openImportStore ? services_.openImportStore() : nullptr;
    // A smart view is refused as a target, and so is a category of the import store itself, since
    // that store's folder is removed after the move.
    if (!category || category->isSmartView() || !category->context() || !restored || !store ||
        category->context() == store) {
        DDLogWarn("shared items not moved: no restored items or no vault category");
        return false;
    }
    std::shared_ptr<CATEGORY> source;
    for (const auto& record : store->catICs())
        if (record->categoryId() == *restored) source = record;
    auto sourceIC = CategoryInteractionController::CategoryInteractionControllerWithCat(source);
    if (!sourceIC) {
        DDLogWarn("shared items not moved: the restored category is gone");
        return false;
    }
    // The false turns the copy option off. The result covers all items together, so a partly
    // successful import also stops here, before anything is cleaned up.
    if (!category->importItemsCopyOption(sourceIC->itemInCategory(), false)) {
        DDLogError("shared items: not every item reached the category; the restored ones stay");
        return false;
    }
    // The order matters: the store lives in the restore folder, so its context is released and
    // this reference dropped before the folder goes.
    store->releaseMoc();
    store.reset();
    if (services_.removeRestoreFolder) services_.removeRestoreFolder();
    return true;
}

}  // namespace kestrin
