/*
 * Tests fetched record fields and property-list forms against an entity of the local model. Record
 * fields go through recordFitsEntity, which hands the present ones to fieldFitsAttribute. Archived
 * forms go through checkedForm, which builds a new dictionary from what passed and calls itself
 * for the elements of to-many relationships. One misfit turns down the whole record or form, so a
 * caller gets all of it or nothing.
 */
#include "sync/cloudkit/SyncRecordCheck.h"

#include <cctype>

#include "platform/cloudkit/CKRecord.h"
#include "platform/coredata/NSAttributeDescription.h"
#include "platform/coredata/NSEntityDescription.h"
#include "platform/log/DDLog.h"
#include "sync/cloudkit/NSManagedObject+Sync.h"

namespace kestrin {

namespace {

constexpr const char* kClassKey = "class";

bool isNumber(const platform::CKRecordValue& value) {
    return value.type() == platform::CKRecordValue::Type::Integer ||
           value.type() == platform::CKRecordValue::Type::Real;
}

}  // namespace

bool SyncRecordCheck::isUUIDForm(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // The dashes follow groups of 8, 4, 4 and 4 digits: index 8, then 8 + 1 + 4 = 13, then 18
        // and 23. The last twelve digits fill 24 to 35, which gives the length of 36.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // Without the cast a byte above 127 could reach isxdigit as a negative number, which is
        // undefined behaviour.
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

std::optional<std::string> SyncRecordCheck::uuidField(const platform::CKRecord& record, const std::string& key) {
    const platform::CKRecordValue* value = record.objectForKey(key);
    const std::string* text = value ? value->string() : nullptr;
    if (!text || !isUUIDForm(*text)) return std::nullopt;
    return *text;
}

bool SyncRecordCheck::fieldFitsAttribute(const platform::CKRecordValue& value,
                                         const platform::NSAttributeDescription& attribute) {
    using Type = platform::NSAttributeType;
    switch (attribute.attributeType()) {
        case Type::String: return value.string() != nullptr;
        case Type::Integer64:
        case Type::Double: return isNumber(value);
        case Type::Boolean: {
            // Booleans travel as the integers 0 and 1.
            if (value.type() != platform::CKRecordValue::Type::Integer) return false;
            const auto number = value.integer();
            return number == 0 || number == 1;
        }
        case Type::Date: return value.date() != nullptr;
        case Type::Binary: return value.data() != nullptr;
    }
    // The listed types all return above; only a type value outside the list gets here, and it fits
    // nothing.
    return false;
}

bool SyncRecordCheck::recordFitsEntity(const platform::CKRecord& record, const platform::NSEntityDescription& entity) {
    for (const auto& attribute : entity.attributes()) {
        const std::string& name = attribute.name();
        if (Sync::isBookkeepingAttribute(name) || Sync::isServerDateAttribute(name)) continue;
        const platform::CKRecordValue* value = record.objectForKey(name);
        // An absent field is no misfit: a record that carries only some of the attributes passes.
        if (value && !fieldFitsAttribute(*value, attribute)) {
            DDLogWarn("Record {} refused: field {} does not fit its attribute", record.recordID().recordName(), name);
            return false;
        }
    }
    return true;
}

std::optional<platform::Value> SyncRecordCheck::checkedForm(const platform::Value& form,
                                                            const platform::NSEntityDescription& entity) {
    const auto* dictionary = form.dictionary();
    if (!dictionary) return std::nullopt;
    const std::string* className = form[kClassKey].string();
    // The names must be equal, so an element naming a sub-entity of the destination entity is
    // turned down too.
    if (!className || *className != entity.name()) return std::nullopt;
    platform::Value checked;
    checked.set(kClassKey, platform::Value(*className));
    for (const auto& [key, value] : *dictionary) {
        // A null value is dropped before any test: its key is missing from the result instead of
        // failing the form.
        if (key == kClassKey || value.isNull()) continue;
        if (const auto* attribute = entity.attributeNamed(key)) {
            platform::Value converted;
            // The coercion serves only as the test. Its result is thrown away and the value goes
            // on as it came.
            if (!attribute->coerce(value, converted)) {
                DDLogWarn("Record value {} does not fit its attribute", key);
                return std::nullopt;
            }
            checked.set(key, value);
            continue;
        }
        const auto* relationship = entity.relationshipNamed(key);
        if (!relationship || !relationship->isToMany() || !relationship->destinationEntity()) continue;
        const auto* members = value.array();
        if (!members) {
            DDLogWarn("Record value {} is no list", key);
            return std::nullopt;
        }
        platform::Value::Array checkedMembers;
        checkedMembers.reserve(members->size());
        for (const auto& member : *members) {
            // Each element is checked against the destination entity, with its own class and
            // relationships. A misfit at any depth comes back as nothing through each level, so
            // the outermost form is refused as well.
            auto checkedMember = checkedForm(member, *relationship->destinationEntity());
            if (!checkedMember) {
                DDLogWarn("Record value {} holds an unfit element", key);
                return std::nullopt;
            }
            checkedMembers.push_back(std::move(*checkedMember));
        }
        checked.set(key, platform::Value(std::move(checkedMembers)));
    }
    return checked;
}

}  // namespace kestrin
