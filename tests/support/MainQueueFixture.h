#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "tests/support/SettleUntil.h"

namespace kestrin::test {

// Names the calling thread main and starts from an empty main queue, no
// timers and the real clock. Fixtures of other kinds call these two directly.
void prepareMainQueue();
// Drops what a test left on the main queue and returns to the real clock
// (which also ends sleeps on the virtual clock).
void cleanUpMainQueue();

// A test whose own thread is the main thread.
class MainQueueFixture : public ::testing::Test {
protected:
    void SetUp() override { prepareMainQueue(); }
    void TearDown() override { cleanUpMainQueue(); }

    // Switches to the virtual clock, starting at `start` (seconds since 1970).
    static void useVirtualClock(double start = 1.0e9);
};

}  // namespace kestrin::test
