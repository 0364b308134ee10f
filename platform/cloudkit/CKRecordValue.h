#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/cloudkit/CKAsset.h"
#include "platform/cloudkit/CKReference.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

namespace platform {

// The value of one field of a record: text, integer, real, date, bytes, an
// asset or a reference. Records hold no dictionaries, arrays or booleans
// (a boolean is stored as the integer 0 or 1).
class CKRecordValue {
public:
    enum class Type { String, Integer, Real, Date, Data, Asset, Reference };

    CKRecordValue(std::string v) : v_(std::move(v)) {}
    CKRecordValue(const char* v) : v_(std::string(v)) {}
    CKRecordValue(int64_t v) : v_(v) {}
    CKRecordValue(int v) : v_(static_cast<int64_t>(v)) {}
    CKRecordValue(double v) : v_(v) {}
    CKRecordValue(Date v) : v_(v) {}
    CKRecordValue(Bytes v) : v_(std::move(v)) {}
    CKRecordValue(CKAsset v) : v_(std::move(v)) {}
    CKRecordValue(CKReference v) : v_(std::move(v)) {}

    // The field value of a property-list value: text, data, date and numbers
    // (a boolean as an integer); nullopt for null, dictionaries and arrays.
    static std::optional<CKRecordValue> fromValue(const Value& value);
    // The property-list form: an asset or a reference answers null.
    Value toValue() const;

    Type type() const { return static_cast<Type>(v_.index()); }

    const std::string* string() const { return std::get_if<std::string>(&v_); }
    const Bytes* data() const { return std::get_if<Bytes>(&v_); }
    const Date* date() const { return std::get_if<Date>(&v_); }
    const CKAsset* asset() const { return std::get_if<CKAsset>(&v_); }
    const CKReference* reference() const { return std::get_if<CKReference>(&v_); }
    // An integer or a real, converted; nullopt for the other types.
    std::optional<int64_t> integer() const;
    std::optional<double> real() const;

    bool operator==(const CKRecordValue&) const = default;

private:
    std::variant<std::string, int64_t, double, Date, Bytes, CKAsset, CKReference> v_;
};

}  // namespace platform
