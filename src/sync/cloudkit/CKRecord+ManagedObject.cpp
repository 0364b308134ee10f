/*
 * Fills a record from a managed object by walking the attribute list of the object's entity, so
 * the set of fields follows the model and is not spelled out here. updateValuesFromManagedObject
 * chooses the attributes, and setValue converts and stores each value.
 */
#include "sync/cloudkit/CKRecord+ManagedObject.h"

#include "platform/cloudkit/CKRecord.h"
#include "platform/coredata/NSAttributeDescription.h"
#include "platform/coredata/NSManagedObject.h"
#include "sync/cloudkit/NSManagedObject+Sync.h"

namespace kestrin::ManagedObject {

void updateValuesFromManagedObject(platform::CKRecord& record, const platform::NSManagedObject& object) {
    for (const auto& attribute : object.entity().attributes()) {
        const std::string& name = attribute.name();
        if (Sync::isServerDateAttribute(name) || Sync::isBookkeepingAttribute(name)) continue;
        setValue(record, object.valueForKey(name), attribute);
    }
}

void setValue(platform::CKRecord& record, const platform::Value& value, const platform::NSAttributeDescription& attribute) {
    if (attribute.attributeType() == platform::NSAttributeType::Boolean && !value.isNull()) {
        // A value that can't be read as a boolean gives an empty optional, which is passed on as
        // no value instead of being written as 0.
        const auto flag = value.boolean();
        record.setObjectForKey(attribute.name(),
                               flag ? std::optional<platform::CKRecordValue>(platform::CKRecordValue(*flag ? 1 : 0))
                                    : std::nullopt);
        return;
    }
    record.setObjectForKey(attribute.name(), platform::CKRecordValue::fromValue(value));
}

}  // namespace kestrin::ManagedObject
