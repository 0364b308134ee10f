/*
 * Copies a fetched record into an object, attribute by attribute. updateValuesFromRecord walks the
 * entity's attributes and asks valueInRecord for each, which turns to the record's own properties
 * for bookkeeping names and to its fields for the others.
 */
#include "sync/cloudkit/NSManagedObject+Sync.h"

#include "platform/cloudkit/CKRecord.h"
#include "platform/coredata/NSManagedObject.h"

namespace kestrin::Sync {

bool isBookkeepingAttribute(const std::string& attributeName) {
    // Searching backwards from position 0 can match only at the start, so a name with the prefix
    // further in does not count.
    return attributeName.rfind(kBookkeepingPrefix, 0) == 0;
}

bool isServerDateAttribute(const std::string& attributeName) {
    return attributeName == "creationDate" || attributeName == "modificationDate";
}

std::optional<platform::Value> recordPropertyValue(const platform::CKRecord& record, const std::string& name) {
    if (name == "recordID") return platform::Value(record.recordID().recordName());
    // A property the record lacks falls through the remaining tests to the empty answer at the
    // end.
    if (name == "recordChangeTag" && record.recordChangeTag()) return platform::Value(*record.recordChangeTag());
    if (name == "creationDate" && record.creationDate()) return platform::Value(*record.creationDate());
    if (name == "modificationDate" && record.modificationDate()) return platform::Value(*record.modificationDate());
    return std::nullopt;
}

std::optional<platform::Value> valueInRecord(const platform::NSManagedObject&, const platform::CKRecord& record,
                                             const std::string& attributeName) {
    // "ck_recordChangeTag" loses its three leading characters and is looked up as
    // "recordChangeTag".
    if (isBookkeepingAttribute(attributeName))
        return recordPropertyValue(record, attributeName.substr(std::char_traits<char>::length(kBookkeepingPrefix)));
    const platform::CKRecordValue* field = record.objectForKey(attributeName);
    if (!field) return std::nullopt;
    platform::Value value = field->toValue();
    if (value.isNull()) return std::nullopt;
    return value;
}

void updateValuesFromRecord(platform::NSManagedObject& object, const platform::CKRecord& record) {
    for (const auto& attribute : object.entity().attributes()) {
        const std::string& name = attribute.name();
        // The whole name is compared, so "creationDate" is skipped while "ck_creationDate" is
        // still filled from the record.
        if (isServerDateAttribute(name)) continue;
        auto value = valueInRecord(object, record, name);
        // An absent value is written as a null one; without that, an attribute would keep its old
        // content after the record lost the field.
        const bool set = object.setValue(value ? std::move(*value) : platform::Value(), name);
        (void)set;  // an unfit value was refused by the check before; a clear value never fails
    }
}

}  // namespace kestrin::Sync
