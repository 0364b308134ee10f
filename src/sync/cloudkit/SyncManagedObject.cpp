/*
 * Carries values between one managed object and its cloud record, in both directions. Fetched
 * values enter through updateWithRecord, which writes them after recordMatchesObject has accepted
 * the record. insertFromRecord takes the same path for a new object and withdraws it on refusal.
 * The methods that change an object or a record must run on the main queue.
 */
#include "sync/cloudkit/SyncManagedObject.h"

#include "platform/cloudkit/CKRecord.h"
#include "platform/coredata/NSManagedObject.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject.h"
#include "sync/cloudkit/CKRecord+ManagedObject.h"
#include "sync/cloudkit/NSManagedObject+Sync.h"
#include "sync/cloudkit/SyncRecordCheck.h"

namespace kestrin {

SyncManagedObject::SyncManagedObject(std::shared_ptr<platform::NSManagedObject> managedObject, std::string className,
                                     SyncRecordScope scope)
    : managedObject_(std::move(managedObject)), className_(std::move(className)), scope_(std::move(scope)) {}

SyncManagedObject::~SyncManagedObject() = default;

// Gives nothing when there is no object, no identity key, or a value that is not a string.
std::optional<std::string> SyncManagedObject::objectUniqueID() const {
    if (!managedObject_ || objectIDKey_.empty()) return std::nullopt;
    const platform::Value value = managedObject_->valueForKey(objectIDKey_);
    if (const std::string* text = value.string()) return *text;
    return std::nullopt;
}

bool SyncManagedObject::isDeleted() const { return managedObject_ && managedObject_->isDeleted(); }

bool SyncManagedObject::updateRecord(platform::CKRecord& record, platform::Error*) {
    platform::assertMainQueue();
    ManagedObject::updateValuesFromManagedObject(record, *managedObject_);
    return true;
}

// The checks finish before the first value is written, so a refused record leaves the object as it
// was.
SyncRecordResult SyncManagedObject::updateWithRecord(const platform::CKRecord& record) {
    platform::assertMainQueue();
    if (!recordMatchesObject(record)) return SyncRecordResult::Refused;
    Sync::updateValuesFromRecord(*managedObject_, record);
    return SyncRecordResult::Applied;
}

// Associated objects go first, while the object they hang from is still in its context.
void SyncManagedObject::deleteObject() {
    platform::assertMainQueue();
    deleteConvenientAssociatedObject();
    if (auto context = managedObject_->managedObjectContext()) context->deleteObject(managedObject_);
}

std::shared_ptr<SyncManagedObject> SyncManagedObject::insertFromRecord(const std::string& className,
                                                                       const platform::CKRecord& record,
                                                                       const SyncRecordScope& scope, const Wrapper& wrap,
                                                                       SyncRecordResult* result) {
    platform::assertMainQueue();
    // Set ahead of the early return, so a missing store or a failed insertion is reported as a
    // refusal.
    if (result) *result = SyncRecordResult::Refused;
    auto context = scope.store ? scope.store->moc() : nullptr;
    auto object = context ? context->insertNewObjectForEntityForName(className) : nullptr;
    if (!object) return nullptr;
    auto sync = wrap(object);
    const SyncRecordResult applied = sync ? sync->updateWithRecord(record) : SyncRecordResult::Refused;
    if (result) *result = applied;
    if (applied != SyncRecordResult::Applied) {
        // An insertion not saved yet simply goes away.
        context->deleteObject(object);
        return nullptr;
    }
    return sync;
}

// Tests run from type to identity to the fit of the fields, and the first failure decides.
bool SyncManagedObject::recordMatchesObject(const platform::CKRecord& record) const {
    if (record.recordType() != className_) {
        DDLogWarn("Record {} of type {} refused for a {}", record.recordID().recordName(), record.recordType(),
                  className_);
        return false;
    }
    const auto identity = SyncRecordCheck::uuidField(record, objectIDKey_);
    if (!identity) {
        DDLogWarn("Record {} refused: {} is no identifier", record.recordID().recordName(), objectIDKey_);
        return false;
    }
    const auto own = objectUniqueID();
    // An object without an identity accepts the record's; one that has its own must find the same
    // text, so an object A refuses a record naming B.
    if (own && *own != *identity) {
        DDLogWarn("Record {} refused: it names another object than {}", record.recordID().recordName(), *own);
        return false;
    }
    return SyncRecordCheck::recordFitsEntity(record, managedObject_->entity());
}

}  // namespace kestrin
