#pragma once

#include <functional>

#include <gtest/gtest.h>

namespace kestrin::test {

// Generous bound for pumping the main queue: long enough for a loaded CI
// machine, short enough that a hang fails the test rather than the run.
inline constexpr double kPumpTimeoutSeconds = 20.0;

// Names the calling thread main and starts from an empty main queue, no
// timers and the real clock. Fixtures of other kinds call these two directly.
void prepareMainQueue();
// Drops what a test left on the main queue and returns to the real clock
// (which also ends sleeps on the virtual clock).
void cleanUpMainQueue();

// Pumps the main queue on the calling (main) thread until `done` holds.
bool pumpUntil(const std::function<bool()>& done, double timeoutSeconds = kPumpTimeoutSeconds);

// A test whose own thread is the main thread.
class MainQueueFixture : public ::testing::Test {
protected:
    void SetUp() override { prepareMainQueue(); }
    void TearDown() override { cleanUpMainQueue(); }

    // Switches to the virtual clock, starting at `start` (seconds since 1970).
    static void useVirtualClock(double start = 1.0e9);
};

}  // namespace kestrin::test
