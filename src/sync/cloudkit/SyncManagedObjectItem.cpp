/*
 * Carries one stored item to and from its cloud record. Writing out turns the item's form into
 * record fields and adds the files found on disk as assets; taking in goes the other way, with the
 * identity checks, form checks and staged file copies done before the item is touched. Both
 * directions walk the same slot table, so an asset key and its file type stay paired. File paths
 * are built from the item identifier, the category identifier and the scope's store, and both
 * directions assert the main queue.
 */
#include "sync/cloudkit/SyncManagedObjectItem.h"

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "platform/cloudkit/CKRecord.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSKeyedArchiver.h"
#include "platform/foundation/NSKeyedUnarchiver.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ContextObject.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"
#include "sync/cloudkit/SyncAssetFile.h"
#include "sync/cloudkit/SyncRecordCheck.h"
#include "sync/icloud-dropbox/ContainerObjectCopy.h"

namespace kestrin {

namespace {

namespace fs = std::filesystem;

struct AssetSlot {
    const char* key;
    int fileType;
};
// Writing and applying loop over this table, but localVersionFiles names its entries by index, so
// a fourth slot has to be added there by hand.
constexpr std::array<AssetSlot, 3> kAssetSlots = {{{SyncManagedObjectItem::kAssetIconKey, FileTypeItemIcon},
                                                   {SyncManagedObjectItem::kAssetFileDoc1Key, FileTypeFileDocument},
                                                   {SyncManagedObjectItem::kAssetFileDoc2Key, FileTypeFileDocument2}}};

bool refuseWrite(platform::Error* error, const std::string& message) {
    return platform::fail(error, platform::Error::withDescription(kSyncEngineErrorDomain, 0, message));
}

// The outermost folder on the way to `folder` that does not exist yet (the
// one a copy there would make); empty when the folder exists.
fs::path firstMissingFolder(const fs::path& folder) {
    fs::path missing;
    // Climbs towards the root until something exists. With /a/b present and /a/b/c/d asked for,
    // the steps are /a/b/c/d, /a/b/c and /a/b, which ends the loop and leaves /a/b/c as the
    // answer.
    for (fs::path step = folder; !step.empty() && !platform::NSFileManager::fileExistsAtPath(step);
         step = step.parent_path()) {
        missing = step;
        // A root path is its own parent, so without this exit a missing root would loop for ever.
        // A relative path ends at the empty path instead.
        if (step == step.parent_path()) break;
    }
    return missing;
}

// Removes a folder made for copies that were then discarded: it holds
// nothing but the empty folders below it.
void removeFolderMadeFor(const fs::path& folder) {
    // The error code overload keeps a file system error from throwing while the record is being
    // refused. The removal is recursive, so pass only a folder that firstMissingFolder found
    // missing before the copies began.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

SyncManagedObjectItem::SyncManagedObjectItem(std::shared_ptr<platform::NSManagedObject> item, SyncRecordScope scope)
    : SyncManagedObject(std::move(item), kClassName, std::move(scope)) {
    setObjectIDKey(kObjectIDKey);
}

std::shared_ptr<SyncManagedObjectItem> SyncManagedObjectItem::syncManagedObjectWithManagedObject(
    const std::shared_ptr<platform::NSManagedObject>& object, SyncRecordScope scope) {
    if (!std::dynamic_pointer_cast<ITEM>(object)) return nullptr;
    return std::make_shared<SyncManagedObjectItem>(object, std::move(scope));
}

std::shared_ptr<SyncManagedObjectItem> SyncManagedObjectItem::syncManagedObjectWithClassName(
    const std::string& className, const platform::CKRecord& record, SyncRecordScope scope) {
    if (className != kClassName) return nullptr;
    return std::static_pointer_cast<SyncManagedObjectItem>(
        insertFromRecord(className, record, scope, [&scope](std::shared_ptr<platform::NSManagedObject> object) {
            // The lambda must go on making this very class, since the static cast on the result
            // checks nothing at run time.
            return std::make_shared<SyncManagedObjectItem>(std::move(object), scope);
        }));
}

std::string SyncManagedObjectItem::serialKey(const std::string& key) { return kSerialPrefix + key; }

// Searching backwards from position 0 can match only at the start: "s_tags" is a serial key,
// "tags_s_" is not.
bool SyncManagedObjectItem::isKeyASerialKey(const std::string& key) { return key.rfind(kSerialPrefix, 0) == 0; }

// Drops the first two characters without looking at them, so it suits only keys that passed
// isKeyASerialKey: "s_tags" gives "tags". The 2 is the length of kSerialPrefix and must change
// with it.
std::string SyncManagedObjectItem::unserialKey(const std::string& key) { return key.size() < 2 ? std::string() : key.substr(2); }

std::optional<platform::Value> SyncManagedObjectItem::fileInfoFromRecord(const platform::CKRecord& record) {
    platform::Value info{platform::Value::Dictionary{}};
    for (const auto& [key, value] : record.fields()) {
        if (isKeyASerialKey(key)) {
            // One unreadable archive gives up the whole form instead of leaving its key out, so
            // updateWithRecord refuses the record rather than applying a form with a gap.
            const platform::Bytes* archive = value.data();
            if (!archive) {
                DDLogWarn("Record {}: {} holds no archive", record.recordID().recordName(), key);
                return std::nullopt;
            }
            platform::Error error;
            auto unarchived = platform::NSKeyedUnarchiver::unarchiveObjectWithData(*archive, &error);
            if (!unarchived || (!unarchived->array() && !unarchived->dictionary())) {
                DDLogWarn("Record {}: {} is no readable archive of a list or dictionary",
                          record.recordID().recordName(), key);
                return std::nullopt;
            }
            info.set(unserialKey(key), std::move(*unarchived));
            continue;
        }
        // Assets reach the item as files, through the slot loop of updateWithRecord.
        if (value.asset() || value.reference()) continue;
        info.set(key, value.toValue());
    }
    return info;
}

bool SyncManagedObjectItem::updateRecord(platform::CKRecord& record, platform::Error* error) {
    platform::assertMainQueue();
    auto item = std::dynamic_pointer_cast<ITEM>(managedObject());
    if (!item || item->isDeleted() || !item->hasManagedObjectContext())
        return refuseWrite(error, "The item is no longer in its store");
    const platform::Value form = File_Representation::toDictionary(*item);
    const auto* dictionary = form.dictionary();
    if (!dictionary) return refuseWrite(error, "The item's form could not be made");

    // Everything is gathered first: the record is changed only once the whole
    // of it is known.
    std::map<std::string, platform::CKRecordValue> fields;
    for (const auto& [key, value] : *dictionary) {
        // A list under "tags" becomes archive bytes under "s_tags", which fileInfoFromRecord turns
        // back. A plain value that fromValue cannot express gets no field, and so is removed from
        // the record below.
        if (value.array() || value.dictionary()) {
            fields.insert_or_assign(serialKey(key),
                                    platform::CKRecordValue(platform::NSKeyedArchiver::archivedDataWithRootObject(value)));
        } else if (auto field = platform::CKRecordValue::fromValue(value)) {
            fields.insert_or_assign(key, std::move(*field));
        }
    }
    const auto categoryID = item->CAT_NAME();
    // Set after the form, so that the item's own category wins over a value the form holds under
    // the same key.
    if (categoryID) fields.insert_or_assign(kCategoryKey, platform::CKRecordValue(*categoryID));
    const auto itemID = item->ITEM_ID();
    if (itemID && categoryID && scope().store) {
        for (const auto& slot : kAssetSlots) {
            auto url = file_structure::URLForItem(*itemID, *categoryID, slot.fileType, *scope().store);
            // A slot without a file on disk gets no field, which updateWithRecord on the receiving
            // side takes as a removal of its own copy.
            if (url && platform::NSFileManager::fileExistsAtPath(*url))
                fields.insert_or_assign(slot.key, platform::CKRecordValue(platform::CKAsset(*url)));
        }
    }

    for (const auto& key : record.allKeys())
        if (!fields.contains(key)) record.removeObjectForKey(key);
    for (auto& [key, value] : fields) record.setObjectForKey(key, std::move(value));
    return true;
}

SyncRecordResult SyncManagedObjectItem::updateWithRecord(const platform::CKRecord& record) {
    platform::assertMainQueue();
    auto item = std::dynamic_pointer_cast<ITEM>(managedObject());
    const std::string name = record.recordID().recordName();
    if (!item || !scope().store || record.recordType() != kClassName) return SyncRecordResult::Refused;
    // Both identifiers go into file paths, so they must have UUID form before a path is built from
    // them.
    const auto itemID = SyncRecordCheck::uuidField(record, kObjectIDKey);
    const auto categoryID = SyncRecordCheck::uuidField(record, kCategoryKey);
    if (!itemID || !categoryID) {
        DDLogWarn("Record {} refused: its item or category identifier is no UUID", name);
        return SyncRecordResult::Refused;
    }
    // An item that has no identifier yet passes; one that has an identifier takes only a record
    // carrying the same.
    if (const auto own = item->ITEM_ID(); own && *own != *itemID) {
        DDLogWarn("Record {} refused: it names another item than {}", name, *own);
        return SyncRecordResult::Refused;
    }
    auto info = fileInfoFromRecord(record);
    auto form = info ? SyncRecordCheck::checkedForm(*info, item->entity()) : std::nullopt;
    if (!form) {
        DDLogWarn("Record {} refused: its values do not fit an item", name);
        return SyncRecordResult::Refused;
    }

    // The files: each asset is copied beside its file before anything changes.
    std::vector<std::pair<fs::path, std::optional<SyncAssetFile>>> files;
    std::optional<fs::path> madeFolder;
    for (const auto& slot : kAssetSlots) {
        auto target = file_structure::URLForItem(*itemID, *categoryID, slot.fileType, *scope().store);
        if (!target) return SyncRecordResult::Refused;
        const platform::CKRecordValue* field = record.objectForKey(slot.key);
        if (!field) {
            files.emplace_back(*target, std::nullopt);
            continue;
        }
        // Asked once, before the first copy, because staging can create the folder and the
        // question would then find it present. An empty path means that the folder already
        // existed, so a refusal must leave it alone.
        if (!madeFolder) madeFolder = firstMissingFolder(target->parent_path());
        platform::Error error;
        // A field that is present but holds no asset counts as a failed staging: the record is
        // refused, and the local file is not removed.
        auto staged = field->asset() ? SyncAssetFile::stage(field->asset()->fileURL(), *target, &error) : std::nullopt;
        if (!staged) {
            DDLogWarn("Record {} refused: {} cannot be taken in ({})", name, slot.key, error.localizedDescription());
            // The copies already made go, and so do the folders made for them.
            files.clear();
            if (madeFolder && !madeFolder->empty()) removeFolderMadeFor(*madeFolder);
            return SyncRecordResult::Refused;
        }
        files.emplace_back(*target, std::move(staged));
    }

    // Every refusal lies above this line. Failures below are logged, the remaining files still get
    // their turn, and the result stays Applied.
    File_Representation::updateFromDictionary(*item, *form, *categoryID, *itemID);
    for (auto& [target, staged] : files) {
        platform::Error error;
        if (staged) {
            if (!staged->commit(&error))
                DDLogError("Record {}: {} not put in place: {}", name, target.filename().string(),
                           error.localizedDescription());
        } else if (platform::NSFileManager::fileExistsAtPath(target) &&
                   !platform::NSFileManager::removeItemAtPath(target, &error)) {
            DDLogError("Record {}: {} not removed: {}", name, target.filename().string(), error.localizedDescription());
        }
    }

    if (auto controller = ItemICFactory().ItemInterationControllerWithItem(item)) {
        // Has to follow updateFromDictionary, so that the item's file is written from the new
        // values.
        if (!controller->saveFileInfo()) DDLogError("Record {}: the item's file was not written", name);
        controller->deprecateThumbnailInformation();
        // During a first synchronisation the engine has every applied item
        // redrawn in one batch after the pass, off the main thread.
        if (!scope().store->isContextFirstSync()) controller->regenerateCacheInformation();
    }
    platform::Value userInfo;
    // The notification carries the identifier alone, without the item, so an observer has to look
    // the item up itself.
    userInfo.set(FileChanges::kItemID, platform::Value(*itemID));
    platform::NSNotificationCenter::defaultCenter().postNotificationName(FileChanges::kTriggerKVOOnItem, nullptr,
                                                                         userInfo);
    return SyncRecordResult::Applied;
}

void SyncManagedObjectItem::deleteConvenientAssociatedObject() {
    if (auto controller = ItemICFactory().ItemInterationControllerWithItem(std::dynamic_pointer_cast<ITEM>(managedObject())))
        controller->removeAllFile();
}

std::vector<std::filesystem::path> SyncManagedObjectItem::localVersionFiles() const {
    auto item = std::dynamic_pointer_cast<ITEM>(managedObject());
    const auto itemID = item ? item->ITEM_ID() : std::nullopt;
    const auto categoryID = item ? item->CAT_NAME() : std::nullopt;
    if (!itemID || !categoryID || !scope().store) return {};
    std::vector<std::filesystem::path> files;
    // The cast gives the list a single element type, int, as the slots store theirs. The result
    // keeps this order: information file, icon, first document, second document, less those not on
    // disk.
    for (const int type : {static_cast<int>(FileTypeItemInfo), kAssetSlots[0].fileType, kAssetSlots[1].fileType,
                           kAssetSlots[2].fileType}) {
        auto url = file_structure::URLForItem(*itemID, *categoryID, type, *scope().store);
        if (url && platform::NSFileManager::fileExistsAtPath(*url)) files.push_back(std::move(*url));
    }
    return files;
}

std::vector<std::filesystem::path> SyncManagedObjectItem::updateRemoteFileSystem(
    const std::optional<std::filesystem::path>& containerRoot) {
    // Without a local root there is nothing to copy from, and the list comes back empty.
    if (!localRootObjectURL()) return {};
    return ContainerObjectCopy::copyItem(*localRootObjectURL(), containerRoot);
}

}  // namespace kestrin
