#pragma once

#include "platform/coredata/NSAttributeDescription.h"
#include "platform/foundation/Value.h"

namespace platform {

// The kind of a value as the SQLite store compares it: integers, reals and
// booleans are one kind of number; a managed object (a to-one relationship or
// an object in a predicate) and a list (the right side of IN) are kinds of
// their own; what the store cannot compare is Other. Values of two kinds never
// compare equal.
enum class ValueKind { Null, Number, Date, Text, Data, Object, Array, Other };

class ValueKinds {
public:
    static ValueKind of(const Value& value);
    // The kind of an attribute's values.
    static ValueKind of(NSAttributeType type);
};

}  // namespace platform
