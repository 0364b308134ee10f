#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {
class CKRecord;
class NSManagedObject;
}  // namespace platform

// Reading a record into an object whose entity maps field by field onto the
// record (categories and per-device key records): every attribute from the
// field of its name. Main thread, like the object's context.
namespace kestrin::Sync {

// The prefix of the record bookkeeping attributes ("ck_recordID", ...): they
// are never fields of a record, they come from the record's own properties.
inline constexpr const char* kBookkeepingPrefix = "ck_";

bool isBookkeepingAttribute(const std::string& attributeName);
// "creationDate" and "modificationDate": never written to a record or read from one.
bool isServerDateAttribute(const std::string& attributeName);
// The record's own property of that name: "recordID" (its record name),
// "recordChangeTag", "creationDate", "modificationDate"; nothing for any
// other name or when the record has no value for it. Fields are not looked at.
std::optional<platform::Value> recordPropertyValue(const platform::CKRecord& record, const std::string& name);

// The record's value for the attribute: a bookkeeping attribute from the
// record's own property named without "ck_", any other from the field of the
// attribute's name (an asset or a reference reads as nothing).
std::optional<platform::Value> valueInRecord(const platform::NSManagedObject& object, const platform::CKRecord& record,
                                             const std::string& attributeName);
// Sets every attribute of the object (not the server dates) to its value in
// the record, clearing those the record has none for. The caller has checked
// the record (SyncRecordCheck::recordFitsEntity): a value that still does not
// fit leaves its attribute as it was.
void updateValuesFromRecord(platform::NSManagedObject& object, const platform::CKRecord& record);

}  // namespace kestrin::Sync
