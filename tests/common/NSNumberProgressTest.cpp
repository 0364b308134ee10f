/*
 * Checks the overall progress of a task from the fraction done of one numbered step.
 */
#include "common/NSNumber+progress.h"

#include <gtest/gtest.h>

namespace {

TEST(NSNumberProgressTest, ProgressOfOneStepAmongMany) {
    struct Case {
        double fraction;
        long step;
        long count;
        float expected;
    };
    // Steps count from 1: half of step 2 of 4 is (1 + 0.5) / 4 = 0.375. A count of zero or less
    // gives 0.
    const Case cases[] = {
        {0.5, 2, 4, 0.375f},
        {0.0, 1, 1, 0.0f},
        {1.0, 1, 1, 1.0f},
        {1.0, 4, 4, 1.0f},
        {0.0, 3, 4, 0.5f},
        {1.0 / 3.0, 1, 1, static_cast<float>(1.0 / 3.0)},
        {0.5, 1, 0, 0.0f},   // no steps at all
        {0.5, 1, -2, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(progress::progressForStep(c.fraction, c.step, c.count), c.expected)
            << c.fraction << " " << c.step << "/" << c.count;
    }
}

}  // namespace
