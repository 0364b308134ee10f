/*
 * Checks the delayed call onto the main thread: how a delay in seconds becomes nanoseconds, when
 * the work runs, and which delays are refused. Tests about exact deadlines advance a virtual
 * clock, while the others wait with settleUntil().
 */
#include "ZMExtensions/DispatchMainAfter.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/dispatch/MainRunLoop.h"
#include "tests/ZMExtensions/ZMTestSupport.h"
#include "tests/support/MainQueueFixture.h"

namespace {

using kestrin::test::MainQueueFixture;
using platform::MainRunLoop;

// The fraction is dropped, not rounded: 1.9e-9 s gives 1 ns. A signed 64-bit integer ends near
// 9.22e18, so 9.0e9 s (9e18 ns) fits and 9.3e9 s does not. -1e-12 would be cut to 0, yet it is
// refused, so the sign has to be judged before the cut.
TEST(DispatchDelayTest, NanosecondsAreCutTowardZeroAndBadDelaysRefused) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double delay;
        std::optional<int64_t> nanoseconds;
    } cases[] = {
        {0.0, 0},
        {1.5, 1500000000},
        {1.9e-9, 1},
        {0.9e-9, 0},
        {2.0, 2000000000},
        {9.0e9, 9000000000000000000},
        {-0.0, 0},
        {-1.0, std::nullopt},
        {-1e-12, std::nullopt},
        {std::nan(""), std::nullopt},
        {inf, std::nullopt},
        {-inf, std::nullopt},
        {9.3e9, std::nullopt},  // more nanoseconds than a signed 64-bit integer holds
    };
    for (const auto& c : cases) EXPECT_EQ(zm::dispatchDelayNanoseconds(c.delay), c.nanoseconds) << c.delay;
}

class DispatchMainAfterTest : public MainQueueFixture {};

TEST_F(DispatchMainAfterTest, RunsOnceAtTheDeadline) {
    useVirtualClock(1000.0);
    int runs = 0;
    ASSERT_TRUE(zm::dispatchMainAfter(1.5, [&runs] { ++runs; }));
    // 1.4 s is short of the 1.5 s deadline; the next 0.1 s reaches it.
    MainRunLoop::advanceVirtualClock(1.4);
    EXPECT_EQ(runs, 0);
    MainRunLoop::advanceVirtualClock(0.1);
    EXPECT_EQ(runs, 1);
    MainRunLoop::advanceVirtualClock(10);
    EXPECT_EQ(runs, 1);
}

TEST_F(DispatchMainAfterTest, ZeroDelayNeverRunsInsideTheCall) {
    bool ran = false;
    bool returned = false;
    bool ranAfterReturn = false;
    ASSERT_TRUE(zm::dispatchMainAfter(0, [&] {
        ran = true;
        // Copies whether the call had already returned when the work ran, which separates "later"
        // from "inside the call".
        ranAfterReturn = returned;
    }));
    EXPECT_FALSE(ran);
    returned = true;
    ASSERT_TRUE(kestrin::test::settleUntil([&] { return ran; }));
    EXPECT_TRUE(ranAfterReturn);
}

TEST_F(DispatchMainAfterTest, RefusesUndefinedDelaysWithALogLine) {
    useVirtualClock(1000.0);
    zm::test::LogCapture log;
    int runs = 0;
    for (double delay : {-1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1.0e10})
        EXPECT_FALSE(zm::dispatchMainAfter(delay, [&runs] { ++runs; })) << delay;
    EXPECT_FALSE(zm::dispatchMainAfter(1.0, nullptr));
    // Far past the 1.0 s delay, so work that had been queued in spite of the refusal would have
    // run by now.
    MainRunLoop::advanceVirtualClock(1.0e6);
    EXPECT_EQ(runs, 0);
    // One line for each of the four bad delays. The null work is refused as well but adds no line.
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_TRUE(log.contains("dispatchMainAfter"));
}

TEST_F(DispatchMainAfterTest, WorkScheduledFromAnotherThreadRunsOnTheMainThread) {
    std::atomic<bool> onMain{false};
    std::atomic<bool> ran{false};
    std::thread worker([&] {
        zm::dispatchMainAfter(0.01, [&] {
            // Written before ran, so once the waiting thread sees ran as true, onMain holds its
            // final value.
            onMain = MainRunLoop::isMainThread();
            ran = true;
        });
    });
    // The worker only schedules. Joining it first shows that the work does not need the scheduling
    // thread to be alive.
    worker.join();
    ASSERT_TRUE(kestrin::test::settleUntil([&] { return ran.load(); }));
    EXPECT_TRUE(onMain);
}

}  // namespace
