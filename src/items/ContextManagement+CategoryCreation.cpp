/*
 * Builds a category in a target store in three layers, each resting on the one before: an
 * uncommitted copy of the record, a copy with position and icon that is committed, and a copy that
 * receives the source's items. Results travel through callbacks that run before the functions
 * return, so the outer layer can collect the inner one's copy in a local variable. A commit that
 * fails is undone by deleting the copy. A move that fails partway leaves both categories in place,
 * and the source is deleted only as the last step.
 */
#include "items/ContextManagement+CategoryCreation.h"

#include <optional>

#include "crypto/DataKeyFactory.h"
#include "items/CategoryInteractionController.h"
#include "items/ContextManagement+InteractionControllers.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"

namespace kestrin::CategoryCreation {

namespace {

// The source's icon picture: one chosen and not yet written, else the icon
// file of its own that the category names.
std::optional<platform::Bytes> iconImageOf(const CategoryInteractionController& source) {
    if (source.iconImage()) return source.iconImage();
    const auto& record = source.coreDataCategory();
    auto store = source.context();
    auto identifier = source.catID();
    // An icon name that is not a file of the category's own gives nullopt, and the caller then
    // skips the icon step without failing.
    if (!record || !store || !identifier || !FileChanges::isCategoryIconFile(record->ICON())) return std::nullopt;
    auto url = file_structure::URLForCategoryIcon(*identifier, *store);
    if (!url) return std::nullopt;
    // Icons are sealed with the configuration key, readable on every device.
    return file_structure::unecryptedDataWithDeviceID(*url, std::string(DataKeyFactory::kConfigurationDeviceID),
                                                      *source.vault()->dataKeys());
}

// Removes a copy that could not be committed: its files, then its record.
void discard(const std::shared_ptr<CategoryInteractionController>& copy, ContextObject& target) {
    // The files go first, while the copy still has its record. The record is then deleted in the
    // context, and that deletion is only pending until the commit that follows.
    copy->deleteCategoryAssociatedFiles();
    auto record = copy->coreDataCategory();
    if (!record || !target.moc()) return;
    target.moc()->deleteObject(record);
    (void)target.commitObject(record);
}

}  // namespace

std::shared_ptr<CategoryInteractionController> createCategoryICfromModel(
    const ContextManagement& registry, const std::shared_ptr<CategoryInteractionController>& source,
    const std::shared_ptr<ContextObject>& target) {
    platform::assertMainQueue();
    if (!source || !source->coreDataCategory() || !target || !target->moc()) return nullptr;
    // Only a store that is open in the registry takes a new category.
    auto store = registry.contextForManagedObjectContext(target->moc());
    // The registry is asked by managed context, and what it returns, not the caller's target, is
    // the store written to from here on.
    if (!store) return nullptr;
    auto record =
        source->vault()->files()->createCategoryIntoDBContext(store->moc(), *store, *source->coreDataCategory());
    // The copy works in the source's vault, even when the target is another store.
    auto copy = CategoryInteractionController::CategoryInteractionControllerWithCat(record, source->vault());
    if (copy) copy->changesOccuredImpactingCatContent(false);
    return copy;
}

void insertNewCategoryAmonstExistingCategoryFromModel(const ContextManagement& registry,
                                                      const std::shared_ptr<CategoryInteractionController>& source,
                                                      const std::shared_ptr<ContextObject>& target, size_t index,
                                                      const Created& completionHandler) {
    platform::assertMainQueue();
    // Capturing by reference is enough here, as finish is called only before this function
    // returns.
    auto finish = [&](std::shared_ptr<CategoryInteractionController> result) {
        if (completionHandler) completionHandler(std::move(result));
    };
    if (!source || !target) return finish(nullptr);
    // The neighbours are read before the copy exists, so that it is not one of them.
    auto existing = InteractionControllers::categoryICsInContextFile(source->vault(), *target, nullptr);
    // Only a failed fetch stops the insertion. A store without categories gives an empty list, and
    // the copy is then placed with no neighbour on either side.
    if (!existing) return finish(nullptr);
    auto icon = iconImageOf(*source);
    auto copy = createCategoryICfromModel(registry, source, target);
    if (!copy) return finish(nullptr);

    // The index is clamped to the end. With three categories, index 1 places the copy between [0]
    // and [1], index 0 gives no previous neighbour, and index 9 becomes 3, which gives [2] as
    // previous and no next.
    const size_t position = std::min(index, existing->size());
    copy->reorderWithPreviousItemICNextItem(position > 0 ? (*existing)[position - 1] : nullptr,
                                            position < existing->size() ? (*existing)[position] : nullptr);
    if (icon) {
        // The picture and its need-to-save mark are set together, before the commit below.
        copy->setIconImage(std::move(icon));
        copy->setIconImageNeedToBeSaved(true);
    }
    platform::Error error;
    if (!copy->commitChangesWithChangeNotification(false, &error)) {
        DDLogError("The new category could not be saved: {}", error.localizedDescription());
        discard(copy, *target);
        return finish(nullptr);
    }
    finish(copy);
}

void createCategory(const ContextManagement& registry, const std::shared_ptr<CategoryInteractionController>& source,
                    size_t index, bool copyOption, const std::shared_ptr<ContextObject>& target,
                    const CreatedWithItems& completionHandler) {
    platform::assertMainQueue();
    auto finish = [&](bool complete, std::shared_ptr<CategoryInteractionController> result) {
        if (completionHandler) completionHandler(complete, std::move(result));
    };
    std::shared_ptr<CategoryInteractionController> copy;
    // The lambda has run by the time this call returns, so copy holds the new category, or null on
    // failure, at the test below.
    insertNewCategoryAmonstExistingCategoryFromModel(registry, source, target, index,
                                                     [&copy](auto created) { copy = std::move(created); });
    if (!copy) return finish(false, nullptr);

    const bool everyItem = copy->importItemsCopyOption(source->itemInCategory(), copyOption);
    // Copying never touches the source, so a partial copy is reported with false and kept.
    if (copyOption) return finish(everyItem, copy);
    if (!everyItem) {
        // Deleting the source now would take the items that did not move with it.
        DDLogError("Some items could not be moved: the source category is kept.");
        return finish(false, copy);
    }
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // Both identifiers must exist. Without the test on the source, a source with no identifier
    // would equal a role that was never stored, since two empty optionals compare equal. The role
    // is handed over before the source is deleted.
    if (source->catID() && copy->catID() &&
        defaults->stringForKey(ContextManagement::kWebLoginCategoryIDKey) == source->catID()) {
        defaults->setObject(platform::Value(*copy->catID()), ContextManagement::kWebLoginCategoryIDKey);
        (void)defaults->synchronize();
    }
    // The deletion's own result is the completion flag, so false with a copy can also mean that
    // every item arrived but the source could not be deleted.
    finish(source->deleteCatWithDBCommitAndNotifyRemoteSynchSystem(true, true), copy);
}

}  // namespace kestrin::CategoryCreation
