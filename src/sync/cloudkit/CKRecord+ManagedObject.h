#pragma once

#include <string>

#include "platform/foundation/Value.h"

namespace platform {
class CKRecord;
class NSAttributeDescription;
class NSManagedObject;
}  // namespace platform

// Writing an object whose entity maps field by field onto a record
// (categories and per-device key records). Main thread, like the object.
namespace kestrin::ManagedObject {

// Writes every attribute of the object into the record under its own name,
// except the server dates and the "ck_" bookkeeping attributes, which the
// record keeps as its own properties. An attribute without value removes the
// field of its name, so that a cleared value is cleared on the server too.
void updateValuesFromManagedObject(platform::CKRecord& record, const platform::NSManagedObject& object);
// Sets the attribute's field: a Boolean as the integer 0 or 1, any other
// value as it is; a null value removes the field.
void setValue(platform::CKRecord& record, const platform::Value& value, const platform::NSAttributeDescription& attribute);

}  // namespace kestrin::ManagedObject
