// Moving a category with its items and documents into another store, and
// bringing items into a category.
#include <random>
#include <set>

#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/ItemBatchCommit.h"
#include "items/ItemDocumentTransfer.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "items/SectionCategoryInteractionController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "store/CATEGORY+File_Representation.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ITEM.h"
#include "store/NSURL+file_information.h"
#include "store/NSDate+file_Representation.h"
#include "crypto/CryptoHelper.h"
#include "platform/coredata/NSManagedObjectContext.h"

namespace kestrin {

namespace {

// A random hundredth from 0.01 to 1.00, so that newcomers do not tie.
double randomHundredth() {
    static thread_local std::mt19937 generator{std::random_device{}()};
    return static_cast<double>(generator() % 100 + 1) / 100.0;
}

// Drops a copy whose record was never saved, so that no later save of its
// store writes it.
void dropUnsavedCopy(const std::shared_ptr<ItemInterationController>& copy) {
    auto record = copy->dbItem();
    if (auto moc = record ? record->managedObjectContext() : nullptr) moc->deleteObject(record);
}

bool hasItemFolder(ItemInterationController& item) {
    const auto folder = item.urlForItemDir();
    return folder && file_information::fileExist(*folder);
}

// An item whose record names a document that is not in its folders is never
// carried on as if it were whole: it is reported and left where it is.
bool isIncomplete(ItemInterationController& source) {
    if (ItemDocumentTransfer::missingDocumentTypes(source).empty()) return false;
    DDLogError("itemDocumentFile is missing for item:{}", source.itemID().value_or(""));
    return true;
}

// The copy's documents brought into its folders before its record is saved;
// a copy whose documents could not all be brought is dropped. YES when they
// arrived.
bool bringDocumentsBeforeCommit(ItemDocumentTransfer& transfer, const std::shared_ptr<ItemInterationController>& source,
                                const std::shared_ptr<ItemInterationController>& newItem) {
    platform::Error error;
    if (transfer.bringDocuments(*source, *newItem, &error)) return true;
    DDLogError("The documents of an item could not be brought in: {}", error.localizedDescription());
    dropUnsavedCopy(newItem);
    return false;
}

}  // namespace

std::shared_ptr<ItemInterationController> CategoryInteractionController::importItemCopyOption(
    const std::shared_ptr<ITEM>& item, bool copyOption, bool* complete) {
    platform::assertMainQueue();
    if (complete) *complete = false;
    auto source = ItemICFactory().ItemInterationControllerWithItem(item);
    if (!source || isIncomplete(*source)) return nullptr;
    auto newItem = ItemICFactory().createNewItemICFromItemIC(source, shared_from_this(), !copyOption);
    if (!newItem) return nullptr;
    newItem->setOrder(static_cast<double>(maxOrder() + 1) + randomHundredth());
    if (copyOption && newItem->dbItem()) newItem->dbItem()->setMODIFIED_DATE(file_Representation::timeStamp());
    // The record is saved only once its documents are in place.
    ItemDocumentTransfer transfer;
    if (!bringDocumentsBeforeCommit(transfer, source, newItem)) return nullptr;
    const auto folders = ItemDocumentTransfer::foldersOf(*newItem);
    if (!newItem->commitChangesWithChangeNotification(false)) {
        ItemDocumentTransfer::removeFolders(folders);
        return nullptr;
    }
    bool done = true;
    // The source of a move goes only once its copy is saved whole, and only
    // from its own folder.
    if (!copyOption && !hasItemFolder(*source)) done = false;
    if (!copyOption && done) {
        source->deleteItem();
        done = source->commitChangesWithChangeNotification(false);
    }
    if (complete) *complete = done;
    return newItem;
}

bool CategoryInteractionController::importItemsCopyOption(const std::vector<std::shared_ptr<ITEM>>& items,
                                                          bool copyOption) {
    platform::assertMainQueue();
    std::vector<std::shared_ptr<ITEM>> remaining = items;
    bool everyItem = true;
    // The copies are made smallest order first, each after the one before,
    // and committed together once each one's documents are in place.
    double order = static_cast<double>(maxOrder() + 1);
    ItemDocumentTransfer transfer;
    std::vector<std::shared_ptr<ItemInterationController>> sources;
    std::vector<std::shared_ptr<ItemInterationController>> copies;
    std::vector<ItemDocumentTransfer::Folders> folders;
    while (!remaining.empty()) {
        const auto index = static_cast<size_t>(indexForSmallestOrderItem(remaining));
        auto next = remaining[index];
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(index));
        auto source = ItemICFactory().ItemInterationControllerWithItem(next);
        if (source && isIncomplete(*source)) {
            // Skipping it loses nothing to a copy (the source stays as it
            // is); a move is not complete without it.
            if (!copyOption) everyItem = false;
            continue;
        }
        auto newItem = source ? ItemICFactory().createNewItemICFromItemIC(source, shared_from_this(), !copyOption)
                              : nullptr;
        if (!newItem) {
            everyItem = false;
            continue;
        }
        newItem->setOrder(order + randomHundredth());
        order += 1.0;
        if (copyOption && newItem->dbItem()) newItem->dbItem()->setMODIFIED_DATE(file_Representation::timeStamp());
        if (!bringDocumentsBeforeCommit(transfer, source, newItem)) {
            everyItem = false;
            continue;
        }
        sources.push_back(source);
        folders.push_back(ItemDocumentTransfer::foldersOf(*newItem));
        copies.push_back(newItem);
    }
    ItemBatchCommit::Result result;
    if (!ItemBatchCommit::commitItems(copies, false, &result)) everyItem = false;
    std::set<const ItemInterationController*> committed;
    for (const auto& item : result.committed) committed.insert(item.get());
    // The source of a move goes only once its copy is saved whole; those
    // sources are deleted together.
    std::vector<std::shared_ptr<ItemInterationController>> arrived;
    for (size_t i = 0; i < copies.size(); ++i) {
        if (!committed.count(copies[i].get())) {
            // A refused record leaves no documents behind for a later save.
            ItemDocumentTransfer::removeFolders(folders[i]);
            everyItem = false;
            continue;
        }
        if (!copyOption) {
            if (!hasItemFolder(*sources[i])) {
                // A source without its folder stays: its move is not complete.
                everyItem = false;
                continue;
            }
            sources[i]->deleteItem();
            arrived.push_back(sources[i]);
        }
    }
    if (!ItemBatchCommit::commitItemsPerStore(arrived, false)) everyItem = false;
    DDLogInfo("Items import finished.");
    sendNotificationForCountCategoryToBeRefresh();
    return everyItem;
}

void CategoryInteractionController::changeContextToWithCompletion(const std::shared_ptr<ContextObject>& target,
                                                                  CurrentCategoryManager& current,
                                                                  const MoveCompletion& completion) {
    platform::assertMainQueue();
    auto self = shared_from_this();
    auto fail = [&] {
        DDLogError("The category's context modification encountered a problem.");
        if (completion) completion(false, self);
    };
    auto source = context();
    if (!cat_ || !source || !target || !target->moc() || source->name() == target->name() || isSmartView())
        return fail();

    // The copy: the same attributes under a new identifier, at the top of the list.
    auto form = File_Representation::toDictionary(*cat_);
    auto record = File_Representation::createCATEGORYFromDictionary(form, target->moc(), CryptoHelper::getUUID());
    if (!record) return fail();
    record->setIS_MASTER_CODE_PROTECTED(cat_->IS_MASTER_CODE_PROTECTED());
    record->setENC_PASSWORD(cat_->ENC_PASSWORD());
    record->setENC_PASSWORD_TYPE(cat_->ENC_PASSWORD_TYPE());
    record->setENC_SEC_QUESTION_1(cat_->ENC_SEC_QUESTION_1());
    record->setENC_SEC_ANSWER_1(cat_->ENC_SEC_ANSWER_1());
    record->setENC_SEC_QUESTION_2(cat_->ENC_SEC_QUESTION_2());
    record->setENC_SEC_ANSWER_2(cat_->ENC_SEC_ANSWER_2());
    auto moved = CategoryInteractionControllerWithCat(record, vault_);
    moved->setIconImage(iconImage_);
    moved->changesOccuredImpactingCatContent(true);
    if (!moved->commitChangesWithChangeNotification(false)) {
        target->moc()->deleteObject(record);
        (void)target->commitObject(record);
        return fail();
    }

    const bool everything = moved->importItemsCopyOption(itemInCategory(), false);
    if (!everything) {
        // Part of the category stays here: nothing is removed from the source,
        // and the items that arrived are readable in the target.
        DDLogError("The category's context modification encountered a problem.");
        if (completion) completion(false, self);
        return;
    }
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    if (defaults->stringForKey(ContextManagement::kWebLoginCategoryIDKey) == catID() && moved->catID())
        defaults->setObject(platform::Value(*moved->catID()), ContextManagement::kWebLoginCategoryIDKey);
    if (!deleteCatWithDBCommitAndNotifyRemoteSynchSystem(true, true)) return fail();

    ContextManagement::setDefaultSyncContext(target);
    current.setCategoryICInSectionIC(
        moved, SectionCategoryInteractionController::SectionCategoryInteractionControllerWithSectionKey(
                   SectionCategoryInteractionController::kLocalSectionKey, vault_));
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kRefreshDBNotification);
    if (completion) completion(true, moved);
}

}  // namespace kestrin
