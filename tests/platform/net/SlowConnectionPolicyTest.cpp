/*
 * Checks which connections the policy picks for closing, using made-up clock values. A row reads
 * as id, start time, bytes, whether it is still waited on, and the order of its request. One rule
 * closes connections that stay under the rate after the grace; the other closes the oldest slow
 * ones beyond the bound.
 */
#include "platform/net/SlowConnectionPolicy.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace platform {
namespace {

using Watched = SlowConnectionPolicy::Watched;

TEST(SlowConnectionPolicyTest, ClosesTricklersAfterTheGraceAndTheOldestBeyondTheBound) {
    // A grace of 10 s, 100 bytes a second, at most two slow connections; now is 100.
    const SlowConnectionPolicy policy({10, 100, 2});
    struct Case {
        const char* name;
        std::vector<Watched> connections;
        std::vector<std::uintptr_t> closed;
    };
    // At time 100 a connection begun at 80 owes 20 s of 100 bytes: 2000 passes, 1999 is closed. A
    // new one already owes one second's worth, so 100 bytes is enough and 99 is slow.
    const std::vector<Case> cases = {
        {"fast enough after the grace", {{1, 80, 2000, true, 1}}, {}},
        {"too slow after the grace", {{1, 80, 1999, true, 1}}, {1}},
        {"too slow but within the grace", {{1, 91, 10, true, 1}}, {}},
        {"answered, however slow", {{1, 0, 0, false, 1}}, {}},
        {"a newcomer with nothing yet is slow, within its grace", {{1, 100, 0, true, 1}}, {}},
        {"a first second's worth is enough at once", {{1, 100, 100, true, 1}, {2, 100, 99, true, 2},
                                                       {3, 100, 99, true, 3}, {4, 100, 99, true, 4}}, {2}},
        {"three slow: the one waited on longest goes",
         {{1, 95, 0, true, 7}, {2, 92, 0, true, 9}, {3, 99, 0, true, 1}}, {2}},
        {"same start: the request begun first goes",
         {{1, 95, 0, true, 8}, {2, 95, 0, true, 3}, {3, 95, 0, true, 5}, {4, 95, 0, true, 6}}, {2, 3}},
        {"fast and answered ones do not count against the bound",
         {{1, 95, 0, true, 1}, {2, 95, 5000, true, 2}, {3, 95, 0, false, 3}, {4, 96, 0, true, 4}}, {}},
        {"past the grace and beyond the bound together",
         {{1, 50, 0, true, 1}, {2, 95, 0, true, 2}, {3, 96, 0, true, 3}, {4, 97, 0, true, 4}}, {1, 2}},
    };
    for (const auto& c : cases) {
        auto closed = policy.connectionsToClose(c.connections, 100);
        // The order of the answer is not checked, so it is sorted to match the lists.
        std::sort(closed.begin(), closed.end());
        EXPECT_EQ(closed, c.closed) << c.name;
    }
}

TEST(SlowConnectionPolicyTest, NoRateNoChecksAndNoBoundOnlyTheRate) {
    const std::vector<Watched> trickling = {{1, 0, 0, true, 1}, {2, 99, 0, true, 2}, {3, 99, 0, true, 3}};
    // A rate of 0 turns off the bound of 1 as well.
    EXPECT_TRUE(SlowConnectionPolicy({10, 0, 1}).connectionsToClose(trickling, 100).empty());
    EXPECT_EQ(SlowConnectionPolicy({10, 100, 0}).connectionsToClose(trickling, 100), std::vector<std::uintptr_t>{1});
}

}  // namespace
}  // namespace platform
