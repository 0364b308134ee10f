#pragma once

#include "platform/foundation/Value.h"

namespace kestrin {
class ITEM_FIELD;
}

namespace kestrin::File_Representation {

// "class" = "ITEM_FIELD" and every attribute that has a value: an element of
// a template item's "FIELD_REL" array. There is no reader.
platform::Value toDictionary(const ITEM_FIELD& itemField);

}  // namespace kestrin::File_Representation
