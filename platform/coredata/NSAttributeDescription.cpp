/*
 * Fits a value to the kind of an attribute, converting among the number kinds and refusing what
 * the kind cannot hold. The copying form decides each kind; the in-place form only checks text,
 * dates and bytes, and goes through the copying form for numbers. On false neither has changed its
 * target.
 */
#include "platform/coredata/NSAttributeDescription.h"

namespace platform {

bool NSAttributeDescription::coerce(const Value& value, Value& out) const {
    // Null passes for every kind before the switch; whether the attribute is optional is not
    // looked at here.
    if (value.isNull()) {
        out = Value();
        return true;
    }
    switch (type_) {
        case NSAttributeType::Integer64:
            if (!value.isNumber()) return false;
            out = Value(static_cast<long long>(*value.integer()));
            return true;
        case NSAttributeType::Double:
            if (!value.isNumber()) return false;
            out = Value(*value.real());
            return true;
        case NSAttributeType::Boolean:
            if (!value.isNumber()) return false;
            out = Value(*value.boolean());
            return true;
        case NSAttributeType::String:
            if (!value.string()) return false;
            out = value;
            return true;
        case NSAttributeType::Date:
            if (!value.date()) return false;
            out = value;
            return true;
        case NSAttributeType::Binary:
            if (!value.data()) return false;
            out = value;
            return true;
    }
    return false;
}

bool NSAttributeDescription::coerce(Value& value) const {
    // Text, dates and bytes need no conversion, so they stay where they are and are not copied.
    switch (type_) {
        case NSAttributeType::String:
            return value.isNull() || value.string();
        case NSAttributeType::Date:
            return value.isNull() || value.date();
        case NSAttributeType::Binary:
            return value.isNull() || value.data();
        default: {
            Value converted;
            if (!coerce(value, converted)) return false;
            value = std::move(converted);
            return true;
        }
    }
}

}  // namespace platform
