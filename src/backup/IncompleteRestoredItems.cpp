/*
 * Goes through the items of a restored store, asks the disk whether the icon and document each
 * record names are there, and deletes from the managed object context the records that fail. The
 * deletions gather in that context and reach the database with a single save after the loop, so
 * one rollback can undo them all when the save fails.
 */
#include "backup/IncompleteRestoredItems.h"

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/Error.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ITEM.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"

namespace kestrin {

namespace {

bool isInItsFolder(const ContextObject& store, const ITEM& item, int type) {
    // A missing identifier or category name goes in as an empty string, and a URL that cannot be
    // built counts as a missing file.
    const auto url = file_structure::URLForItem(item.ITEM_ID().value_or(""), item.CAT_NAME().value_or(""), type, store);
    return url && file_information::fileExist(*url);
}

// Whether the record names a document or an icon its folder lacks; logs which.
bool isIncomplete(const ContextObject& store, const ITEM& item) {
    const std::string itemID = item.ITEM_ID().value_or("");
    // An unset flag counts as no icon. The icon is tested first, so an item lacking both files is
    // logged once, for its icon.
    if (item.HAS_CUSTOM_BACKGROUND().value_or(false) && !isInItsFolder(store, item, FileTypeItemIcon)) {
        DDLogError("itemIcon is missing for item:{}", itemID);
        return true;
    }
    if (item.ENC_FILE_NAMEInPlace() && !isInItsFolder(store, item, FileTypeFileDocument)) {
        DDLogError("itemDocumentFile is missing for item:{}", itemID);
        return true;
    }
    return false;
}

}  // namespace

bool IncompleteRestoredItems::removeFromStore(ContextObject& store) {
    platform::assertMainQueue();
    const auto moc = store.moc();
    if (!moc) return false;
    const auto items = ContextManagement::sharedInstance()->itemInContext(store, nullptr,
                                                                          std::vector<platform::NSSortDescriptor>{});
    if (!items) {
        DDLogError("restore: the restored items could not be read");
        return false;
    }
    bool removed = false;
    for (const auto& item : *items) {
        if (!isIncomplete(store, *item)) continue;
        moc->deleteObject(item);
        removed = true;
    }
    // Finding nothing to delete is a success too, and the store is then not saved.
    if (!removed) return true;
    platform::Error error;
    if (moc->save(&error)) return true;
    DDLogError("restore: the incomplete items could not be left out: {}", error.localizedDescription());
    moc->rollback();
    return false;
}

}  // namespace kestrin
