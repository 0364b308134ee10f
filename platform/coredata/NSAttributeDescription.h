#pragma once

#include <string>

#include "platform/foundation/Value.h"

namespace platform {

// The kinds of attribute values. Numbers are held as integer, real or boolean
// values; dates as platform::Date; binary data as Bytes.
enum class NSAttributeType { Integer64, Double, Boolean, String, Date, Binary };

// One attribute of an entity: its name, value kind and whether a saved object
// may leave it without a value.
class NSAttributeDescription {
public:
    NSAttributeDescription(std::string name, NSAttributeType type, bool optional = true)
        : name_(std::move(name)), type_(type), optional_(optional) {}

    const std::string& name() const { return name_; }
    NSAttributeType attributeType() const { return type_; }
    bool isOptional() const { return optional_; }

    // Converts `value` to this attribute's kind (numbers convert among
    // themselves); answers false, leaving `out` untouched, when the kind
    // cannot hold it. A null value always fits.
    bool coerce(const Value& value, Value& out) const;
    // The same, converting `value` in place.
    bool coerce(Value& value) const;

private:
    std::string name_;
    NSAttributeType type_;
    bool optional_;
};

}  // namespace platform
