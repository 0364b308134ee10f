#include "platform/cloudkit/CKRecordValue.h"

namespace platform {

std::optional<CKRecordValue> CKRecordValue::fromValue(const Value& value) {
    switch (value.type()) {
        case Value::Type::String: return CKRecordValue(*value.string());
        case Value::Type::Data: return CKRecordValue(*value.data());
        case Value::Type::Date: return CKRecordValue(*value.date());
        case Value::Type::Integer:
        case Value::Type::Boolean: return CKRecordValue(*value.integer());
        case Value::Type::Real: return CKRecordValue(*value.real());
        case Value::Type::Null:
        case Value::Type::Dictionary:
        case Value::Type::Array: break;
    }
    return std::nullopt;
}

Value CKRecordValue::toValue() const {
    switch (type()) {
        case Type::String: return Value(*string());
        case Type::Integer: return Value(static_cast<long long>(std::get<int64_t>(v_)));
        case Type::Real: return Value(std::get<double>(v_));
        case Type::Date: return Value(*date());
        case Type::Data: return Value(*data());
        case Type::Asset:
        case Type::Reference: break;
    }
    return Value();
}

std::optional<int64_t> CKRecordValue::integer() const {
    if (const auto* i = std::get_if<int64_t>(&v_)) return *i;
    if (const auto* r = std::get_if<double>(&v_)) {
        // Out of range (or not a number) converts to nothing rather than to an undefined value.
        if (!(*r >= -9.2e18 && *r <= 9.2e18)) return std::nullopt;
        return static_cast<int64_t>(*r);
    }
    return std::nullopt;
}

std::optional<double> CKRecordValue::real() const {
    if (const auto* r = std::get_if<double>(&v_)) return *r;
    if (const auto* i = std::get_if<int64_t>(&v_)) return static_cast<double>(*i);
    return std::nullopt;
}

}  // namespace platform
