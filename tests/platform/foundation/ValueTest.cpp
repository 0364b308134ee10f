#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "platform/foundation/Value.h"

namespace {

using platform::Value;

// Reals come from outside input (property lists, records): read as integers
// they truncate toward zero when an integer can hold them, and are none when
// it cannot.
TEST(Value, ARealIsAnIntegerOnlyWithinTheRangeOfOne) {
    struct Case {
        double real;
        std::optional<int64_t> integer;
    };
    const Case cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.0, 0},
        {-9223372036854775808.0, std::numeric_limits<int64_t>::min()},
        {9223372036854774784.0, 9223372036854774784},  // the largest double below 2^63
        {9223372036854775808.0, std::nullopt},         // 2^63
        {-1.5487e161, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {-std::numeric_limits<double>::infinity(), std::nullopt},
        {std::nan(""), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.real);
        EXPECT_EQ(Value(c.real).integer(), c.integer);
        EXPECT_EQ(Value(c.real).integerOr(7), c.integer.value_or(7));
    }
}

}  // namespace
