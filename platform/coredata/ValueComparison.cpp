/*
 * Compares two values by first reducing each to its ValueKind. order() answers only within one
 * comparable kind, equal() builds on it, and sortOrder() adds a ranking of kinds for the pairs
 * that order() declines.
 */
#include "platform/coredata/ValueComparison.h"

#include <algorithm>

#include "platform/coredata/ValueKind.h"

namespace platform {

namespace {

using Kind = ValueKind;

int sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

int compareNumbers(const Value& a, const Value& b) {
    // Two integers compare exactly; otherwise as doubles, like SQLite.
    if (a.type() != Value::Type::Real && b.type() != Value::Type::Real) {
        // Booleans come this way too, as only Real is excluded. Through doubles, 9007199254740993
        // and 9007199254740992 would compare equal.
        int64_t x = *a.integer(), y = *b.integer();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return sign(*a.real() - *b.real());
}

int compareBytes(const Bytes& a, const Bytes& b) {
    // When one run of bytes is the start of the other, the shorter comes first: {1, 2} before {1,
    // 2, 0}.
    auto r = std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

}  // namespace

std::optional<int> ValueComparison::order(const Value& a, const Value& b) {
    Kind ka = ValueKinds::of(a), kb = ValueKinds::of(b);
    // Two nulls also get no order, so equal() is false for them, while sortOrder() treats them as
    // a tie.
    if (ka != kb || ka == Kind::Null || ka == Kind::Other) return std::nullopt;
    switch (ka) {
        case Kind::Number:
            return compareNumbers(a, b);
        case Kind::Date: {
            const Date& x = *a.date();
            const Date& y = *b.date();
            return x < y ? -1 : y < x ? 1 : 0;
        }
        case Kind::Text: {
            int c = a.string()->compare(*b.string());
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        case Kind::Data:
            return compareBytes(*a.data(), *b.data());
        default:
            return std::nullopt;
    }
}

bool ValueComparison::equal(const Value& a, const Value& b) {
    auto o = order(a, b);
    return o && *o == 0;
}

int ValueComparison::sortOrder(const Value& a, const Value& b) {
    // Sorting compares the same key of many objects: mostly two values of one
    // kind, decided here without the general path.
    if (a.type() == b.type()) {
        // Integers are left to the general path, which compares them without going through
        // doubles. Nulls must be settled by kind, as order() gives nothing for them.
        switch (a.type()) {
            case Value::Type::Real:
                return sign(*a.real() - *b.real());
            case Value::Type::Null:
                return 0;
            default:
                break;
        }
    }
    auto rank = [](Kind k) {
        switch (k) {
            case Kind::Null:
                return 0;
            case Kind::Number:
            case Kind::Date:
                return 1;
            case Kind::Text:
                return 2;
            case Kind::Data:
                return 3;
            default:
                return 4;
        }
    };
    Kind ka = ValueKinds::of(a), kb = ValueKinds::of(b);
    if (auto o = order(a, b)) return *o;
    int ra = rank(ka), rb = rank(kb);
    if (ra != rb) return ra < rb ? -1 : 1;
    // Same rank but not comparable (a date beside a number): by kind.
    return ka == kb ? 0 : (ka < kb ? -1 : 1);
}

}  // namespace platform
