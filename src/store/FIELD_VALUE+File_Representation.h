#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform {
class NSManagedObjectContext;
}

namespace kestrin {
class FIELD_VALUE;
}

// The property-list form of a field value: an element of its item's
// "FIELD_VALUES" array. Readers run on the thread of the object's context.
namespace kestrin::File_Representation {

// Names left out when a field-value form is read back, and relationships.
inline const std::vector<std::string> kFIELD_VALUEAttributesToIgnore = {
    "TYPE_GROUP", "TYPE", "ENC_URL", "ENC_JAVA_PATH", "DATE_CONTENT", "ATTRIBUTE_1", "order"};
inline const std::vector<std::string> kFIELD_VALUERelationshipsToIgnore = {"ITEM"};
// Never written.
inline const std::vector<std::string> kFIELD_VALUEUnusedValues = {"TYPE"};

// "class" = "FIELD_VALUE" and every attribute that has a value but "TYPE".
platform::Value toDictionary(const FIELD_VALUE& fieldValue);
// Applies a field-value form; answers whether anything changed. A form of
// another class shows "dict File is no FILED VALUE" and changes nothing.
bool updateFromDictionary(FIELD_VALUE& fieldValue, const platform::Value& form);
// A new field value inserted into the context and filled from the form;
// null (and "dict File is no FIELD_VALUE" shown) for a form of another class.
std::shared_ptr<FIELD_VALUE> createFIELD_VALUEFromDictionary(
    const platform::Value& form, const std::shared_ptr<platform::NSManagedObjectContext>& context);

}  // namespace kestrin::File_Representation
