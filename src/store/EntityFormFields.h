#pragma once

#include <string>
#include <vector>

#include "platform/coredata/NSManagedObject.h"
#include "platform/foundation/Value.h"

// The steps the property-list forms of every entity share: writing the
// attributes that have a value, and applying one key of a form to an object.
namespace kestrin::EntityFormFields {

inline constexpr const char* kClassKey = "class";

// A form holding "class" = the entity's name and every attribute of the
// object that has a value, except the excluded names.
platform::Value writeAttributes(const platform::NSManagedObject& object, const std::vector<std::string>& excluded);

// Whether the form names the expected entity in "class".
bool hasClass(const platform::Value& form, const char* entityName);

// Applies the form's value for `key` to an attribute or to-one relationship
// of the object: an absent value clears a set one; a key that is no attribute,
// or a value of another kind, is logged and left; a different value is set.
// Answers whether the object changed.
bool applyKey(platform::NSManagedObject& object, const platform::Value& form, const std::string& key);

}  // namespace kestrin::EntityFormFields
