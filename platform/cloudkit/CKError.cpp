/*
 * Builds errors of the record service and reads back what they carry in `userInfo`. A save
 * conflict takes the server's record along: one method flattens it into a dictionary, another
 * rebuilds it, so both must use the same keys and value types. A damaged database is an internal
 * error with an extra flag.
 */
#include "platform/cloudkit/CKError.h"

#include "platform/cloudkit/CKRecord.h"
#include "platform/cloudkit/CKRecordCoder.h"

namespace platform {

Error CKError::make(long code, const std::string& description) {
    return Error::withDescription(CKErrorDomain, code, description);
}

Error CKError::serviceDamaged(const std::string& description) {
    Error error = make(CKErrorInternalError, description);
    error.userInfo.set(CKErrorServiceDamagedKey, Value(true));
    return error;
}

bool CKError::isServiceDamaged(const std::optional<Error>& error) {
    // A flag that is absent or not a boolean reads as false, so a plain internal error is not
    // taken for damage.
    return is(error, CKErrorInternalError) && error->userInfo[CKErrorServiceDamagedKey].boolean().value_or(false);
}

Error CKError::serverRecordChanged(const CKRecord& serverRecord) {
    Error error = make(CKErrorServerRecordChanged, "The record was changed on the server since it was fetched");
    Value record = Value(Value::Dictionary{});
    record.set("recordType", serverRecord.recordType());
    record.set("recordName", serverRecord.recordID().recordName());
    record.set("zoneName", serverRecord.recordID().zoneID().zoneName());
    record.set("ownerName", serverRecord.recordID().zoneID().ownerName());
    // Absent server fields are left out of the dictionary, not stored as empty values.
    if (serverRecord.recordChangeTag()) record.set("recordChangeTag", *serverRecord.recordChangeTag());
    if (serverRecord.creationDate()) record.set("creationDate", *serverRecord.creationDate());
    if (serverRecord.modificationDate()) record.set("modificationDate", *serverRecord.modificationDate());
    record.set("fields", CKRecordCoder::encodeFields(serverRecord, {}));
    error.userInfo.set(CKRecordChangedErrorServerRecordKey, std::move(record));
    return error;
}

std::shared_ptr<CKRecord> CKError::serverRecord(const Error& error) {
    if (error.domain != CKErrorDomain || error.code != CKErrorServerRecordChanged) return nullptr;
    const Value& stored = error.userInfo[CKRecordChangedErrorServerRecordKey];
    const auto* type = stored["recordType"].string();
    const auto* name = stored["recordName"].string();
    const auto* zone = stored["zoneName"].string();
    const auto* owner = stored["ownerName"].string();
    // These four make up the record's type and full ID; without one of them no record can be
    // built.
    if (!type || !name || !zone || !owner) return nullptr;
    auto record = std::make_shared<CKRecord>(*type, CKRecordID(*name, CKRecordZoneID(*zone, *owner)));
    const auto* tag = stored["recordChangeTag"].string();
    const auto* created = stored["creationDate"].date();
    const auto* modified = stored["modificationDate"].date();
    // All three or none: with a tag and creation date but no modification date, the record comes
    // back without its change tag too.
    if (tag && created && modified) record->setServerFields(*tag, *created, *modified);
    // Unreadable fields give null rather than a partly filled record, and the reason is dropped,
    // so callers can't tell this from an error of another kind.
    if (!CKRecordCoder::applyFields(*record, stored["fields"], std::nullopt, nullptr)) return nullptr;
    return record;
}

}  // namespace platform
