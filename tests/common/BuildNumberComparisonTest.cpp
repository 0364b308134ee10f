/*
 * Runs pairs of build numbers through the comparison in both argument orders and checks the sign
 * of the result alone.
 */
#include "common/BuildNumberComparison.h"

#include <gtest/gtest.h>

namespace {

TEST(BuildNumberComparisonTest, DigitRunsCompareAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // The last pair has more digits than a 64-bit integer can hold, so converting the runs to
    // integers would fail it.
    const Case cases[] = {
        {"10", "9", 1},          {"9", "10", -1},         {"1040", "1039", 1},   {"1040", "1040", 0},
        {"999", "1000", -1},     {"007", "7", 0},         {"1.10", "1.9", 1},    {"3.2.0", "3.2", 1},
        {"3.2.0", "3.10.0", -1}, {"", "1", -1},           {"", "", 0},           {"1a", "1b", -1},
        {"b2", "a10", 1},        {"99999999999999999999999", "100000000000000000000000", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int result = BuildNumberComparison::compare(c.a, c.b);
        // Folds the result to 1, 0 or -1, which leaves its magnitude free.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
        const int reverse = BuildNumberComparison::compare(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
    }
}

}  // namespace
