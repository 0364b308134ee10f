#pragma once

#include <optional>

#include "platform/foundation/Value.h"

namespace platform {

// Comparisons of attribute values that agree with how the SQLite store
// compares its columns: numbers (integer, real, boolean) by value, texts by
// their UTF-8 bytes, data bytewise, dates by instant.
class ValueComparison {
public:
    // Equality of two non-null values; values of different kinds differ.
    static bool equal(const Value& a, const Value& b);
    // -1, 0 or 1 for two values of the same kind; nullopt for null values or
    // different kinds (such values are never ordered by a predicate).
    static std::optional<int> order(const Value& a, const Value& b);
    // A total order for sorting: null first, then numbers and dates, texts,
    // data; within a kind as order().
    static int sortOrder(const Value& a, const Value& b);
};

}  // namespace platform
