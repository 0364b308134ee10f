/*
 * Converts a held number on each read, leaving the value itself unchanged, and reaches entries
 * through dictionary(), whose null pointer makes a lookup miss and an erase do nothing.
 */
#include "platform/foundation/Value.h"

namespace platform {
namespace {

// A real is an integer only within the range of one (truncated toward zero);
// a real beyond it, or not a number, is none.
std::optional<int64_t> truncatedInteger(double real) {
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // Negated so that NaN, which fails both comparisons, is refused too; 2^63 itself does not fit,
    // while -2^63 does.
    if (!(real >= -kLimit && real < kLimit)) return std::nullopt;
    return static_cast<int64_t>(real);
}

}  // namespace

std::optional<int64_t> Value::integer() const {
    // Type must list its names in the order of the variant's alternatives, or std::get throws.
    switch (type()) {
        case Type::Integer: return std::get<int64_t>(v_);
        case Type::Real: return truncatedInteger(std::get<double>(v_));
        case Type::Boolean: return std::get<bool>(v_) ? 1 : 0;
        default: return std::nullopt;
    }
}

std::optional<double> Value::real() const {
    switch (type()) {
        case Type::Integer: return static_cast<double>(std::get<int64_t>(v_));
        case Type::Real: return std::get<double>(v_);
        case Type::Boolean: return std::get<bool>(v_) ? 1.0 : 0.0;
        default: return std::nullopt;
    }
}

std::optional<bool> Value::boolean() const {
    switch (type()) {
        case Type::Integer: return std::get<int64_t>(v_) != 0;
        // 0.5 answers true here, though integer() truncates it to 0.
        case Type::Real: return std::get<double>(v_) != 0.0;
        case Type::Boolean: return std::get<bool>(v_);
        default: return std::nullopt;
    }
}

const Value& Value::operator[](const std::string& key) const {
    // Static, so that a miss can answer by reference.
    static const Value null;
    const auto* d = dictionary();
    if (!d) return null;
    auto it = d->find(key);
    return it == d->end() ? null : it->second;
}

void Value::set(const std::string& key, Value value) {
    if (isNull()) v_ = Dictionary{};
    // A value of another type stays as it is, and the new entry is dropped.
    if (auto* d = dictionary()) (*d)[key] = std::move(value);
}

void Value::erase(const std::string& key) {
    if (auto* d = dictionary()) d->erase(key);
}

bool Value::contains(const std::string& key) const {
    const auto* d = dictionary();
    return d && d->count(key) > 0;
}

}  // namespace platform
