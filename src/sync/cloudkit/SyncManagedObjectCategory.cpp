/*
 * Ties category records to stored categories and to the files kept for them. A sync object comes
 * either from wrapping a category that is in the store or from inserting a new one out of a
 * record. An incoming record first has to pass the built-in view test, then the base class writes
 * its fields, and then the category file is rewritten to match. The other methods deal with files
 * and find them through the category's identity, its controller or the location set on the sync
 * object.
 */
#include "sync/cloudkit/SyncManagedObjectCategory.h"

#include "items/CategoryInteractionController.h"
#include "platform/cloudkit/CKRecord.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"
#include "store/CATEGORY.h"
#include "store/ContextObject.h"
#include "store/NSURL+file_structure.h"
#include "sync/icloud-dropbox/ContainerObjectCopy.h"

namespace kestrin {

namespace {
constexpr const char* kSmartViewTypeKey = "smartview_type";
}  // namespace

SyncManagedObjectCategory::SyncManagedObjectCategory(std::shared_ptr<platform::NSManagedObject> category,
                                                     SyncRecordScope scope)
    : SyncManagedObject(std::move(category), kClassName, std::move(scope)) {
    // objectUniqueID() reads the attribute named here, so the name has to be set before
    // localVersionFiles() asks for the identity.
    setObjectIDKey(kObjectIDKey);
}

std::shared_ptr<SyncManagedObjectCategory> SyncManagedObjectCategory::syncManagedObjectWithManagedObject(
    const std::shared_ptr<platform::NSManagedObject>& object, SyncRecordScope scope) {
    // The cast tests the object's class, and a null pointer fails it as well, so both cases give
    // null.
    if (!std::dynamic_pointer_cast<CATEGORY>(object)) return nullptr;
    return std::make_shared<SyncManagedObjectCategory>(object, std::move(scope));
}

std::shared_ptr<SyncManagedObjectCategory> SyncManagedObjectCategory::syncManagedObjectWithClassName(
    const std::string& className, const platform::CKRecord& record, SyncRecordScope scope) {
    if (className != kClassName) return nullptr;
    // The static cast holds because the wrapper lambda creates this very type, and a null from a
    // refused record stays null. The lambda can refer to scope because that is this function's own
    // copy and outlives the call.
    auto sync = std::static_pointer_cast<SyncManagedObjectCategory>(
        insertFromRecord(className, record, scope, [&scope](std::shared_ptr<platform::NSManagedObject> object) {
            return std::make_shared<SyncManagedObjectCategory>(std::move(object), scope);
        }));
    if (sync) sync->createConvenientAssociatedObject();
    return sync;
}

SyncRecordResult SyncManagedObjectCategory::updateWithRecord(const platform::CKRecord& record) {
    // The built-in views are no stored categories: a category made one would
    // have its file written under the view's fixed name instead of its own.
    if (const platform::CKRecordValue* kind = record.objectForKey(kSmartViewTypeKey)) {
        const auto number = kind->integer();
        // Both ends of the range count as built-in views: a number equal to kAllCat or
        // kNoCatSelected is refused, the next one outside goes on. A record without the field, or
        // with a value that gives no integer, is left to the base class to judge.
        if (number && *number >= CategoryInteractionController::kAllCat &&
            *number <= CategoryInteractionController::kNoCatSelected) {
            DDLogWarn("Record {} refused: it names a built-in view", record.recordID().recordName());
            return SyncRecordResult::Refused;
        }
    }
    const SyncRecordResult result = SyncManagedObject::updateWithRecord(record);
    if (result != SyncRecordResult::Applied) return result;
    // The file comes after the base class has put the new values into the category; written
    // earlier it would hold the old ones.
    auto controller =
        CategoryInteractionController::CategoryInteractionControllerWithCat(std::dynamic_pointer_cast<CATEGORY>(managedObject()));
    platform::Error error;
    // A missing controller or a failed write is logged but does not change the result: the
    // attributes have been applied by now, so the caller still gets Applied.
    if (!controller || !controller->saveCatFile(&error))
        DDLogError("The category file of {} was not written: {}", objectUniqueID().value_or(""),
                   error.localizedDescription());
    return result;
}

void SyncManagedObjectCategory::deleteConvenientAssociatedObject() {
    if (auto controller = CategoryInteractionController::CategoryInteractionControllerWithCat(
            std::dynamic_pointer_cast<CATEGORY>(managedObject())))
        controller->deleteCategoryAssociatedFiles();
}

std::vector<std::filesystem::path> SyncManagedObjectCategory::localVersionFiles() const {
    const auto identity = objectUniqueID();
    // The path needs both an identity and a store; when one is missing, url stays empty and the
    // answer is an empty list.
    auto url = identity && scope().store ? file_structure::URLForCategoryInfo(*identity, *scope().store) : std::nullopt;
    if (!url || !platform::NSFileManager::fileExistsAtPath(*url)) return {};
    return {*url};
}

std::vector<std::filesystem::path> SyncManagedObjectCategory::updateRemoteFileSystem(
    const std::optional<std::filesystem::path>& containerRoot) {
    // Without a local location there is nothing to copy from. An absent containerRoot is not
    // tested here but handed on to copyCategory.
    if (!localRootObjectURL()) return {};
    return ContainerObjectCopy::copyCategory(*localRootObjectURL(), containerRoot);
}

}  // namespace kestrin
