#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {
class CKRecord;
class CKRecordValue;
class NSAttributeDescription;
class NSEntityDescription;
}  // namespace platform

namespace kestrin {

// Decides whether what a fetched record carries may reach a local object.
// Records come from other devices through the server: every identity that
// becomes a file name, every field and every unarchived value is checked
// here before anything of the record is applied. No state; any thread.
class SyncRecordCheck {
public:
    // 8-4-4-4-12 hexadecimal digits, either case: the only identities that
    // are made into file and folder names.
    static bool isUUIDForm(const std::string& text);
    // The record's text field `key` when it is of UUID form; nothing otherwise
    // (absent, of another type, or not a UUID).
    static std::optional<std::string> uuidField(const platform::CKRecord& record, const std::string& key);

    // Whether a field value may be set into an attribute: text into text,
    // numbers into numbers (a Boolean only as the integer 0 or 1), dates into
    // dates, bytes into data. Assets and references fit no attribute.
    static bool fieldFitsAttribute(const platform::CKRecordValue& value, const platform::NSAttributeDescription& attribute);
    // Whether every field of the record that names an attribute of the entity
    // fits it. The "ck_" bookkeeping attributes and the server dates are never
    // read from fields, so fields of those names are not looked at.
    static bool recordFitsEntity(const platform::CKRecord& record, const platform::NSEntityDescription& entity);

    // The property-list form of an object of the entity, as it may be applied:
    // a dictionary whose "class" names the entity, whose attribute values fit
    // their attributes and whose to-many relationships are arrays of forms of
    // their destination entity, checked the same way. Keys the entity does
    // not know (and to-one relationships) are left out: nothing reads them.
    // Nothing when any checked value does not fit.
    static std::optional<platform::Value> checkedForm(const platform::Value& form,
                                                      const platform::NSEntityDescription& entity);
};

}  // namespace kestrin
