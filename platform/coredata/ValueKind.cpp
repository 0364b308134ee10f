/*
 * Maps both runtime values and declared attribute types onto the same set of kinds, so a value and
 * an attribute can be matched by kind. ValueComparison relies on the value overload to decide
 * which pairs it may order.
 */
#include "platform/coredata/ValueKind.h"

namespace platform {

ValueKind ValueKinds::of(const Value& value) {
    switch (value.type()) {
        case Value::Type::Null:
            return ValueKind::Null;
        case Value::Type::Integer:
        case Value::Type::Real:
        case Value::Type::Boolean:
            return ValueKind::Number;
        case Value::Type::String:
            return ValueKind::Text;
        case Value::Type::Date:
            return ValueKind::Date;
        case Value::Type::Data:
            return ValueKind::Data;
        case Value::Type::Array:
            return ValueKind::Array;
        // A value type without a case here becomes Other, which ValueComparison::order() refuses
        // to compare.
        default:
            return ValueKind::Other;
    }
}

ValueKind ValueKinds::of(NSAttributeType type) {
    switch (type) {
        case NSAttributeType::Integer64:
        case NSAttributeType::Double:
        case NSAttributeType::Boolean:
            return ValueKind::Number;
        case NSAttributeType::String:
            return ValueKind::Text;
        case NSAttributeType::Date:
            return ValueKind::Date;
        case NSAttributeType::Binary:
            return ValueKind::Data;
    }
    // The switch has no default, so this return catches a type that matches none of its cases.
    return ValueKind::Other;
}

}  // namespace platform
