/*
 * Carries a store over to the current folder tree in one pass: missing info files are written,
 * documents are moved or copied type by type, the earlier type folders go, and the mark file comes
 * last. upgradeContext drives the pass and the other functions are its steps. Progress is kept on
 * disk alone: each step passes over a target file that already exists, so a pass that ended
 * halfway can be run again. The mark is written only when no info file or document failed, and
 * contextNeedUpgrade looks at nothing but that mark.
 */
#include <set>

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "store/CATEGORY+File_Representation.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement+Upgrade_iCloud2.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"
#include "store/KEYS.h"
#include "store/NSDate+file_Representation.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"

namespace kestrin::Upgrade_iCloud2 {

namespace fs = std::filesystem;
using platform::Value;

namespace {

// A search that may only match at position 0 is a prefix test: a name with the kind name further
// in does not count.
bool isiCloudStore(const ContextObject& store) { return store.name().rfind(ContextObject::kiCloudKindName, 0) == 0; }

// The handler has to run before writeDictionnary returns: it sets a local by reference, and that
// local is the answer. If the handler is not called, the answer is false.
bool writeForm(ContextObject& store, const Value& form, const fs::path& url) {
    bool ok = false;
    store.writeDictionnary(form, url, [&](bool written) { ok = written; });
    return ok;
}

}  // namespace

bool upgradeContext(const std::shared_ptr<ContextObject>& store, bool deleteOption,
                    const KeyRecordWriter& writeKeyRecord) {
    platform::assertMainQueue();
    if (!store || !store->moc()) return false;
    const auto categories = ContextManagement::categoryInManagedContext(store->moc(), nullptr)
                                .value_or(std::vector<std::shared_ptr<CATEGORY>>{});
    const auto items = ContextManagement::itemInManagedObject(store->moc(), nullptr, {})
                           .value_or(std::vector<std::shared_ptr<ITEM>>{});

    // A failure does not stop the pass. It only holds back the removal of the folders and the mark
    // further down, so that as much as possible is brought over in each run.
    bool complete = true;
    for (const auto& category : categories) {
        const auto id = category->categoryId();
        if (!id) continue;
        // An info file already there is left alone, so a later run does not write over it.
        auto info = file_structure::URLForCategoryInfo(*id, *store);
        if (info && !file_information::fileExist(*info) &&
            !writeForm(*store, File_Representation::toDictionary(*category), *info))
            complete = false;
    }

    int notUpgraded = 0;
    for (const auto& item : items) {
        const auto itemID = item->ITEM_ID();
        const auto categoryID = item->CAT_NAME();
        if (!itemID || !categoryID) continue;
        bool ok = true;
        auto info = file_structure::URLForItem(*itemID, *categoryID, FileTypeItemInfo, *store);
        if (info && !file_information::fileExist(*info))
            ok = writeForm(*store, File_Representation::toDictionary(*item), *info);
        // The copy option is the reverse of the delete option. Documents are not touched when the
        // item's info file could not be written.
        if (ok) ok = upgradeAllAssociatedFileForItem(*item, *store, !deleteOption);
        // The item stays: its documents wait in the earlier layout for the next run.
        if (!ok) ++notUpgraded;
    }
    // With three items of which one fails, notUpgraded is 1: the other two are already in the new
    // tree, but the folders stay and no mark is written. The next run passes over those two.
    if (notUpgraded > 0) complete = false;

    // Must wait until the loop over all items is done, because a type's folder holds the documents
    // of many items.
    if (deleteOption && complete)
        for (int type : {FileTypeFileDocument, FileTypeFileDocument2, FileTypeItemIcon, FileTypeItemInfo})
            removeDocumentTypeFolder(type, *store);

    if (notUpgraded > 0)
        ErrorManagement::displayCriticalErrorMessage(std::to_string(notUpgraded) +
                                                     " files were not downloaded localy, therefore have not been "
                                                     "upgraded");
    // Runs for an incomplete pass too. Devices that already have a key file are skipped, so
    // repeating it does no harm.
    if (isiCloudStore(*store)) {
        extractKeyFromContext(*store, writeKeyRecord);
        if (!categories.empty() || !items.empty()) setNeedWarningUserOfUpgradingOtherDevice(true);
    }
    if (!complete) return false;
    return contextHasBeenUpgraded(*store);
}

// Documents brought over before the failing one stay at their new place; the next run finds them
// there and goes on from the one that failed.
bool upgradeAllAssociatedFileForItem(const ITEM& item, ContextObject& store, bool copyOption) {
    platform::assertMainQueue();
    for (int type : EncFileManagement::possibleFileTypeForItem())
        if (!upgradeDocumentType(type, item, store, copyOption)) return false;
    return true;
}

bool upgradeDocumentType(int type, const ITEM& item, ContextObject& store, bool copyOption) {
    platform::assertMainQueue();
    const auto itemID = item.ITEM_ID();
    const auto categoryID = item.CAT_NAME();
    if (!itemID) return true;
    auto earlier = EncFileManagement::DEPRECATED_getPathForItem(*itemID, type, store, false);
    // Also the usual case after an earlier run has moved the document, which is why a repeated
    // pass succeeds here.
    if (!earlier || !file_information::fileExist(*earlier)) return true;
    if (!file_information::isDownloaded(*earlier) && isFileTypeMandatory(type)) return false;
    // A document exists but has no category to build its new path from. Answering false keeps the
    // earlier folder from being removed with the document in it.
    if (!categoryID) return false;
    auto target = file_structure::URLForItem(*itemID, *categoryID, type, store);
    if (!target) return false;
    if (!file_information::fileExist(*target)) {
        if (isiCloudStore(store))
            file_structure::coordonateCreateDirIfNecessaryWithCompletion(target->parent_path(), nullptr);
        else
            file_structure::createDirIfNecessary(target->parent_path());
        // As in writeForm, the handler must have run when moveFileToURL returns. The parent folder
        // is made first because the move needs it.
        bool moved = false;
        file_structure::moveFileToURL(*earlier, *target, copyOption, store.synchronized(),
                                      [&](bool ok) { moved = ok; });
        return moved;
    }
    // Already in place: the earlier copy goes when moving.
    if (!copyOption) return file_structure::removeFile(*earlier);
    // When copying, the earlier file stays, so both layouts hold the document.
    return true;
}

bool isFileTypeMandatory(int type) { return type == FileTypeFileDocument; }

void removeDocumentTypeFolder(int type, ContextObject& store) {
    platform::assertMainQueue();
    // Without an item identifier the path is that of the type's whole folder.
    auto folder = EncFileManagement::DEPRECATED_getPathForItem(std::nullopt, type, store, false);
    if (!folder || !file_information::fileExist(*folder)) return;
    if (isiCloudStore(store))
        file_structure::coordonateRemoveFileWithCompletion(*folder, nullptr);
    else
        file_structure::removeFile(*folder);
}

void extractKeyFromContext(const ContextObject& store, const KeyRecordWriter& writeKeyRecord) {
    platform::assertMainQueue();
    if (!store.moc() || !writeKeyRecord) return;
    platform::NSFetchRequest request(KEYS::kEntityName);
    // The order decides between two records of one device: the newest is written first, and once
    // its file exists the older one is skipped by the check in the loop.
    request.setSortDescriptors({{"lastUpdated", false}});
    platform::Error error;
    auto records = store.moc()->executeFetchRequest(request, &error);
    if (!records) {
        ErrorManagement::displayCriticalError(error, "extractKeyFromContext");
        return;
    }
    for (const auto& object : *records) {
        auto record = std::dynamic_pointer_cast<KEYS>(object);
        if (!record) continue;
        const auto device = record->device_UUID();
        if (!device || device->empty() || !EncFileManagement::isSafePathComponent(*device)) continue;
        auto url = file_structure::URLForKeyIniCloudForDeviceID(*device);
        if (!url || file_information::fileExist(*url)) continue;
        writeKeyRecord(*url, record->enc_key().value_or(platform::Bytes{}), *device, record->device_type().value_or(""),
                       record->device_description().value_or(""), record->device_userInterfaceIdiom().value_or(""));
    }
}

bool contextNeedUpgrade(const ContextObject& store) { return !file_information::fileExist(store.contextInfoPath()); }

bool contextHasBeenUpgraded(ContextObject& store) {
    platform::assertMainQueue();
    // The folder has to exist before the mark can be written into it.
    EncFileManagement::directoryWithCreationAtPath(store.contextInfoDirectoryPath(), false);
    Value mark;
    mark.set("timeStamp", Value(file_Representation::timeStamp()));
    bool written = false;
    if (isiCloudStore(store))
        file_structure::coordonateWriteDict(store.contextInfoPath(), mark, [&](bool ok) { written = ok; });
    else
        written = file_structure::writeDictToFile(store.contextInfoPath(), mark);
    return written;
}

void setNeedWarningUserOfUpgradingOtherDevice(bool value) {
    platform::assertMainQueue();
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setBool(value, kNeedWarningUserOfUpgradingOtherDeviceKey);
    defaults->synchronize();
    EncFileManagement::persistAppPreferences();
}

bool needWarningUserOfUpgradingOtherDevice() {
    platform::assertMainQueue();
    return platform::NSUserDefaults::standardUserDefaults()->boolForKey(kNeedWarningUserOfUpgradingOtherDeviceKey);
}

}  // namespace kestrin::Upgrade_iCloud2
