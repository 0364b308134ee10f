/*
 * Takes key records from the server into the store while keeping this device's own key record
 * under local control. The device identity in the scope decides the path: it is compared with the
 * record's identity before an insertion and with the object's identity before an update. Records
 * of other devices go through the bounds and match checks to the base class, and then their key
 * file is rewritten. For this device's own record the update compares and reports, and writes
 * neither attributes nor file.
 */
#include "sync/cloudkit/SyncManagedObjectContextKey.h"

#include "platform/cloudkit/CKRecord.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/log/DDLog.h"
#include "store/ContextKey+FileRepresentation.h"
#include "store/ContextKey.h"
#include "store/ContextKeyInteractionController.h"
#include "store/ContextObject.h"
#include "sync/cloudkit/NSManagedObject+Sync.h"
#include "sync/cloudkit/SyncRecordCheck.h"
#include "sync/icloud-dropbox/ContainerObjectCopy.h"

namespace kestrin {

namespace {

constexpr const char* kIterationCountKey = "iter_cnt";

// An iteration count, when the record has one, within what a key record may ask for.
bool iterationCountIsBounded(const platform::CKRecord& record) {
    // A missing count passes, but one stored as another type is refused even if it could be read
    // as a number.
    const platform::CKRecordValue* value = record.objectForKey(kIterationCountKey);
    if (!value) return true;
    if (value->type() != platform::CKRecordValue::Type::Integer) return false;
    const auto count = value->integer();
    // Both limits are allowed values: a count equal to kMinIterationCount or kMaxIterationCount
    // passes, one below or above them does not.
    return count && *count >= FileRepresentation::kMinIterationCount && *count <= FileRepresentation::kMaxIterationCount;
}

}  // namespace

SyncManagedObjectContextKey::SyncManagedObjectContextKey(std::shared_ptr<platform::NSManagedObject> contextKey,
                                                         SyncRecordScope scope)
    : SyncManagedObject(std::move(contextKey), kClassName, std::move(scope)) {
    setObjectIDKey(kObjectIDKey);
}

std::shared_ptr<SyncManagedObjectContextKey> SyncManagedObjectContextKey::syncManagedObjectWithManagedObject(
    const std::shared_ptr<platform::NSManagedObject>& object, SyncRecordScope scope) {
    if (!std::dynamic_pointer_cast<ContextKey>(object)) return nullptr;
    return std::make_shared<SyncManagedObjectContextKey>(object, std::move(scope));
}

std::shared_ptr<SyncManagedObjectContextKey> SyncManagedObjectContextKey::syncManagedObjectWithClassName(
    const std::string& className, const platform::CKRecord& record, SyncRecordScope scope, SyncRecordResult* result) {
    auto setResult = [result](SyncRecordResult value) {
        if (result) *result = value;
    };
    // Refused is set first so that a wrong class name, which returns at once, still leaves the
    // caller a defined result.
    setResult(SyncRecordResult::Refused);
    if (className != kClassName) return nullptr;
    // A new record for this device is never made from the server: this
    // device writes its own.
    const auto device = SyncRecordCheck::uuidField(record, kObjectIDKey);
    // Testing before insertFromRecord means no object has to be inserted and taken out again. An
    // identity field that is no UUID leaves device empty, so this branch is skipped and the record
    // meets the checks of the insertion.
    if (device && *device == scope.deviceID) {
        DDLogWarn("Key record {} names this device: not taken from the server", record.recordID().recordName());
        setResult(SyncRecordResult::OwnDeviceKeyKept);
        return nullptr;
    }
    return std::static_pointer_cast<SyncManagedObjectContextKey>(insertFromRecord(
        className, record, scope,
        [&scope](std::shared_ptr<platform::NSManagedObject> object) {
            return std::make_shared<SyncManagedObjectContextKey>(std::move(object), scope);
        },
        result));
}

SyncRecordResult SyncManagedObjectContextKey::updateWithRecord(const platform::CKRecord& record) {
    // The count is checked before the own-device branch, so an out-of-bounds record naming this
    // device is reported as Refused, not as OwnDeviceKeyKept.
    if (!iterationCountIsBounded(record)) {
        DDLogWarn("Key record {} refused: its iteration count is out of bounds", record.recordID().recordName());
        return SyncRecordResult::Refused;
    }
    // This has to come before the comparison below: a record of another type or identity would
    // otherwise be reported as a differing copy of this device's key.
    if (!recordMatchesObject(record)) return SyncRecordResult::Refused;
    if (objectUniqueID() == scope().deviceID) {
        // This device's record is this device's to write: the same one is no news.
        if (recordEqualsObject(record)) return SyncRecordResult::Applied;
        DDLogWarn("Key record {} differs from this device's own: kept ours", record.recordID().recordName());
        return SyncRecordResult::OwnDeviceKeyKept;
    }
    // From here on the object belongs to another device. The key file is saved after the base
    // class has applied the record, and a result other than Applied leaves the file as it was.
    const SyncRecordResult result = SyncManagedObject::updateWithRecord(record);
    if (result != SyncRecordResult::Applied) return result;
    ContextKeyInteractionController(std::dynamic_pointer_cast<ContextKey>(managedObject()), scope().store)
        .saveKeyToFile();
    return result;
}

void SyncManagedObjectContextKey::deleteConvenientAssociatedObject() {
    ContextKeyInteractionController(std::dynamic_pointer_cast<ContextKey>(managedObject()), scope().store)
        .deleteKeyFile();
}

// Compares by the entity's attributes, not by the record's fields, so a value the record lacks
// counts as a difference when the object has one. For example, a record without "iter_cnt" does
// not equal an object whose count is 1000. Fields of the record that the entity does not know play
// no part.
bool SyncManagedObjectContextKey::recordEqualsObject(const platform::CKRecord& record) const {
    const platform::NSManagedObject& object = *managedObject();
    for (const auto& attribute : object.entity().attributes()) {
        const std::string& name = attribute.name();
        // Server dates and bookkeeping values are left out: a difference in them does not make the
        // key another key.
        if (Sync::isServerDateAttribute(name) || Sync::isBookkeepingAttribute(name)) continue;
        platform::Value incoming;
        if (auto value = Sync::valueInRecord(object, record, name)) {
            // The record's value is first brought to the attribute's own type, so that like is
            // compared with like; a value that cannot be converted counts as different.
            if (!attribute.coerce(*value, incoming)) return false;
        }
        if (incoming != object.valueForKey(name)) return false;
    }
    return true;
}

std::vector<std::filesystem::path> SyncManagedObjectContextKey::updateRemoteFileSystem(
    const std::optional<std::filesystem::path>& containerRoot) {
    // Needs the local location to be set beforehand; without it nothing is copied and the list is
    // empty.
    if (!localRootObjectURL()) return {};
    return ContainerObjectCopy::copyKeyRecord(*localRootObjectURL(), containerRoot);
}

}  // namespace kestrin
