#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Date.h"

namespace platform {

// A property-list value: dictionary, array, text, data, date, integer, real or
// boolean, or null (absent). Values are plain copies; a dictionary keeps its
// keys sorted, as property lists write them.
class Value {
public:
    using Dictionary = std::map<std::string, Value>;
    using Array = std::vector<Value>;
    enum class Type { Null, Dictionary, Array, String, Data, Date, Integer, Real, Boolean };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(Dictionary v) : v_(std::move(v)) {}
    Value(Array v) : v_(std::move(v)) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(Bytes v) : v_(std::move(v)) {}
    Value(Date v) : v_(v) {}
    Value(int v) : v_(static_cast<int64_t>(v)) {}
    Value(long v) : v_(static_cast<int64_t>(v)) {}
    Value(long long v) : v_(static_cast<int64_t>(v)) {}
    Value(unsigned v) : v_(static_cast<int64_t>(v)) {}
    Value(double v) : v_(v) {}
    Value(bool v) : v_(v) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const {
        return type() == Type::Integer || type() == Type::Real || type() == Type::Boolean;
    }

    // Typed access: a pointer to the held value, or null when the type differs.
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&v_); }
    Dictionary* dictionary() { return std::get_if<Dictionary>(&v_); }
    const Array* array() const { return std::get_if<Array>(&v_); }
    Array* array() { return std::get_if<Array>(&v_); }
    const std::string* string() const { return std::get_if<std::string>(&v_); }
    const Bytes* data() const { return std::get_if<Bytes>(&v_); }
    const Date* date() const { return std::get_if<Date>(&v_); }

    // Number access in the manner of the platform's number objects: any of
    // integer, real and boolean converts; other types answer nullopt.
    std::optional<int64_t> integer() const;
    std::optional<double> real() const;
    std::optional<bool> boolean() const;

    // Convenience with defaults, for reading settings.
    std::string stringOr(const std::string& fallback = {}) const {
        const auto* s = string();
        return s ? *s : fallback;
    }
    int64_t integerOr(int64_t fallback = 0) const { return integer().value_or(fallback); }
    double realOr(double fallback = 0) const { return real().value_or(fallback); }
    bool boolOr(bool fallback = false) const { return boolean().value_or(fallback); }

    // Dictionary lookup; a missing key or a non-dictionary answers null.
    const Value& operator[](const std::string& key) const;
    // Sets a key, turning a null value into a dictionary first.
    void set(const std::string& key, Value value);
    // Removes a key when present.
    void erase(const std::string& key);
    bool contains(const std::string& key) const;

    bool operator==(const Value& other) const { return v_ == other.v_; }

private:
    std::variant<std::monostate, Dictionary, Array, std::string, Bytes, Date, int64_t, double, bool> v_;
};

}  // namespace platform
