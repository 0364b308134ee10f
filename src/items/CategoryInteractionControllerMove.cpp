// Moving a category with its items and documents into another store, and
// bringing items into a category.
#include <random>
#include <set>

#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/ItemBatchCommit.h"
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
#include "store/NSDate+file_Representation.h"
#include "crypto/CryptoHelper.h"
#include "platform/coredata/NSManagedObjectContext.h"

namespace kestrin {

namespace {
constexpr const char* kWebLoginCategoryID = "webLoginCategoryID";
constexpr const char* kRefreshDB = "REFRESH_DB";

// A random hundredth from 0.01 to 1.00, so that newcomers do not tie.
double randomHundredth() {
    static thread_local std::mt19937 generator{std::random_device{}()};
    return static_cast<double>(generator() % 100 + 1) / 100.0;
}

// After the copy's commit: copies or moves the source's documents to the
// copy. YES when all of them arrived.
bool bringDocumentsOfImportedItem(const std::shared_ptr<ItemInterationController>& source,
                                  const std::shared_ptr<ItemInterationController>& newItem, bool copyOption) {
    bool filesArrived = false;
    const auto sourceID = source->itemID();
    const auto sourceCategory = source->categoryID();
    const auto newID = newItem->itemID();
    const auto newCategory = newItem->categoryID();
    if (sourceID && sourceCategory && newID && newCategory)
        ItemICFactory::moveFileAssociatedWithItemID(*sourceID, *sourceCategory, source->DEPRECTATED_CONTEXT(), *newID,
                                                    *newCategory, newItem->DEPRECTATED_CONTEXT(), newItem->fileInfo(),
                                                    copyOption, [&filesArrived](bool ok) { filesArrived = ok; });
    return filesArrived;
}

}  // namespace

std::shared_ptr<ItemInterationController> CategoryInteractionController::importItemCopyOption(
    const std::shared_ptr<ITEM>& item, bool copyOption, bool* complete) {
    platform::assertMainQueue();
    if (complete) *complete = false;
    auto source = ItemICFactory::ItemInterationControllerWithItem(item);
    if (!source) return nullptr;
    auto newItem = ItemICFactory::createNewItemICFromItemIC(source, shared_from_this(), !copyOption);
    if (!newItem) return nullptr;
    newItem->setOrder(static_cast<double>(maxOrder() + 1) + randomHundredth());
    if (copyOption && newItem->dbItem()) newItem->dbItem()->setMODIFIED_DATE(file_Representation::timeStamp());
    if (!newItem->commitChangesWithChangeNotification(false)) return nullptr;
    bool done = bringDocumentsOfImportedItem(source, newItem, copyOption);
    // The source of a move goes only once its documents have all arrived.
    if (done && !copyOption) {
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
    // and committed together.
    double order = static_cast<double>(maxOrder() + 1);
    std::vector<std::shared_ptr<ItemInterationController>> sources;
    std::vector<std::shared_ptr<ItemInterationController>> copies;
    while (!remaining.empty()) {
        const auto index = static_cast<size_t>(indexForSmallestOrderItem(remaining));
        auto next = remaining[index];
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(index));
        auto source = ItemICFactory::ItemInterationControllerWithItem(next);
        auto newItem = source ? ItemICFactory::createNewItemICFromItemIC(source, shared_from_this(), !copyOption)
                              : nullptr;
        if (!newItem) {
            everyItem = false;
            continue;
        }
        newItem->setOrder(order + randomHundredth());
        order += 1.0;
        if (copyOption && newItem->dbItem()) newItem->dbItem()->setMODIFIED_DATE(file_Representation::timeStamp());
        sources.push_back(source);
        copies.push_back(newItem);
    }
    ItemBatchCommit::Result result;
    if (!ItemBatchCommit::commitItems(copies, false, &result)) everyItem = false;
    std::set<const ItemInterationController*> committed;
    for (const auto& item : result.committed) committed.insert(item.get());
    // The source of a move goes only once its documents have all arrived;
    // those sources are deleted together.
    std::vector<std::shared_ptr<ItemInterationController>> arrived;
    for (size_t i = 0; i < copies.size(); ++i) {
        if (!committed.count(copies[i].get()) || !bringDocumentsOfImportedItem(sources[i], copies[i], copyOption)) {
            everyItem = false;
            continue;
        }
        if (!copyOption) {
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
    auto moved = CategoryInteractionControllerWithCat(record);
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
    if (defaults->stringForKey(kWebLoginCategoryID) == catID() && moved->catID())
        defaults->setObject(platform::Value(*moved->catID()), kWebLoginCategoryID);
    if (!deleteCatWithDBCommitAndNotifyRemoteSynchSystem(true, true)) return fail();

    ContextManagement::setDefaultSyncContext(target);
    CurrentCategoryManager::setCurrentCategoryICInSectionIC(
        moved, SectionCategoryInteractionController::SectionCategoryInteractionControllerWithSectionKey(
                   SectionCategoryInteractionController::kLocalSectionKey));
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kRefreshDB);
    if (completion) completion(true, moved);
}

}  // namespace kestrin
