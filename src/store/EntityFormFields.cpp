/*
 * Turns a managed object into a dictionary and puts such a dictionary back into an object one key
 * at a time. Attributes without a value are left out when writing, so when reading a missing key
 * stands for an empty one. applyKey does not look at the form's class, so a caller checks it with
 * hasClass before passing keys.
 */
#include "store/EntityFormFields.h"

#include <algorithm>

#include "platform/coredata/NSAttributeDescription.h"
#include "platform/coredata/NSEntityDescription.h"
#include "platform/log/DDLog.h"

namespace kestrin::EntityFormFields {

namespace {

const char* valueKindName(const platform::Value& value) {
    switch (value.type()) {
        case platform::Value::Type::Dictionary:
            return "NSDictionary";
        case platform::Value::Type::Array:
            return "NSArray";
        case platform::Value::Type::String:
            return "NSString";
        case platform::Value::Type::Data:
            return "NSData";
        case platform::Value::Type::Date:
            return "NSDate";
        case platform::Value::Type::Integer:
        case platform::Value::Type::Real:
        case platform::Value::Type::Boolean:
            return "NSNumber";
        case platform::Value::Type::Null:
            return "NSNull";
    }
    // Reached only by a value outside the enumeration; with no default above, a compiler can warn
    // when a new type has no case.
    return "NSObject";
}

// The kinds not listed share NSNumber; the text serves only the log line in applyKey.
const char* attributeKindName(platform::NSAttributeType type) {
    switch (type) {
        case platform::NSAttributeType::String:
            return "NSString";
        case platform::NSAttributeType::Binary:
            return "NSData";
        case platform::NSAttributeType::Date:
            return "NSDate";
        default:
            return "NSNumber";
    }
}

}  // namespace

platform::Value writeAttributes(const platform::NSManagedObject& object, const std::vector<std::string>& excluded) {
    // The entries go straight into the form's dictionary, each value read
    // once and moved in.
    platform::Value::Dictionary form;
    form.emplace(kClassKey, platform::Value(object.entity().name()));
    for (const auto& attribute : object.entity().attributes()) {
        const std::string& name = attribute.name();
        if (std::find(excluded.begin(), excluded.end(), name) != excluded.end()) continue;
        platform::Value value = object.valueForKey(name);
        if (!value.isNull()) form.insert_or_assign(form.end(), name, std::move(value));
    }
    return platform::Value(std::move(form));
}

bool hasClass(const platform::Value& form, const char* entityName) {
    // The pointer is null when "class" is missing or is not text, and the form then counts as
    // another class.
    const std::string* name = form[kClassKey].string();
    return name && *name == entityName;
}

bool applyKey(platform::NSManagedObject& object, const platform::Value& form, const std::string& key) {
    const platform::Value& incoming = form[key];
    const platform::NSAttributeDescription* attribute = object.entity().attributeNamed(key);
    if (incoming.isNull()) {
        if (attribute) {
            // Clearing an attribute that is already empty must not count as a change.
            if (object.valueForKey(key).isNull()) return false;
            object.setValue(platform::Value(), key);
            return true;
        }
        const platform::NSRelationshipDescription* relationship = object.entity().relationshipNamed(key);
        // A to-many relationship is left alone, and so is a link that is already empty; neither
        // counts as a change.
        if (relationship && !relationship->isToMany() && object.objectForRelationship(key)) {
            object.setObjectForRelationship(nullptr, key);
            return true;
        }
        return false;
    }
    if (!attribute) {
        DDLogWarn("field {} not available in DB", key);
        return false;
    }
    platform::Value converted;
    if (!attribute->coerce(incoming, converted)) {
        DDLogWarn("Type {} is not supported ({})", valueKindName(incoming),
                  attributeKindName(attribute->attributeType()));
        return false;
    }
    // The comparison uses the converted value, not the incoming one, because the form may carry
    // another representation of what is stored.
    if (object.valueForKey(key) == converted) return false;
    return object.setValue(converted, key);
}

}  // namespace kestrin::EntityFormFields
