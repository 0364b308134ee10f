/*
 * Pins down how scheduled timers behave on the main run loop: firing order, repeats, invalidation,
 * release of their blocks and the thread they fire on. Most cases run on a virtual clock that
 * starts at kStart, and their blocks append a name and a clock reading to a shared list that the
 * assertions compare. Time moves in two ways: MainRunLoop::advanceVirtualClock runs what falls due
 * on the way, while Clock::advance only jumps and leaves the firing to a loop that is pumped. The
 * last two cases use the real clock and a child process.
 */
#include "platform/dispatch/NSTimer.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/dispatch/NSThread.h"
#include "platform/foundation/Clock.h"
#include "tests/support/MainQueueFixture.h"

namespace {

using platform::Clock;
using platform::DispatchQueue;
using platform::MainRunLoop;
using platform::NSThread;
using platform::NSTimer;
using kestrin::test::settleUntil;

// Near 1.0e9 neighbouring doubles lie about 1.2e-7 apart, so times taken relative to this start
// are compared with a tolerance of 1e-6 rather than exactly.
constexpr double kStart = 1.0e9;

class NSTimerTest : public kestrin::test::MainQueueFixture {
protected:
    void SetUp() override {
        MainQueueFixture::SetUp();
        useVirtualClock(kStart);
    }

    // Records the name and the clock (relative to the start) of each fire.
    struct Fire {
        std::string name;
        double at;
    };
    std::vector<Fire> fires;
    // The block reads the clock when it fires, not when it is made, and captures the fixture by
    // pointer, so a timer holding it must not fire after the test has ended.
    auto recorder(std::string name) {
        return [this, name](NSTimer&) { fires.push_back({name, Clock::now() - kStart}); };
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& f : fires) out.push_back(f.name);
        return out;
    }
};

TEST_F(NSTimerTest, TimersAndDelayedWorkFireInDueOrderAtTheirInstant) {
    // Scheduled out of due order, so that the expected list cannot come from the order of
    // scheduling. Only 2a and 2b tie, and they must keep the order in which they were scheduled.
    auto t3 = NSTimer::scheduledTimerWithTimeInterval(3.0, false, recorder("3"));
    auto t1 = NSTimer::scheduledTimerWithTimeInterval(1.0, false, recorder("1"));
    auto t2a = NSTimer::scheduledTimerWithTimeInterval(2.0, false, recorder("2a"));
    // Delayed work on the main queue shares one order with the timers: 1.5 has to land between the
    // timers at 1 and 2.
    DispatchQueue::main()->after(1.5, [this] { fires.push_back({"after 1.5", Clock::now() - kStart}); });
    auto t2b = NSTimer::scheduledTimerWithTimeInterval(2.0, false, recorder("2b"));

    // Stops just short of the earliest due time, 1.0. The second advance then ends at 4.999, past
    // everything scheduled.
    MainRunLoop::advanceVirtualClock(0.999);
    EXPECT_TRUE(fires.empty());
    MainRunLoop::advanceVirtualClock(4.0);

    // An assertion that ends the test, because the loop below indexes five expected values by the
    // number of fires.
    ASSERT_EQ(names(), (std::vector<std::string>{"1", "after 1.5", "2a", "2b", "3"}));
    const double expected[] = {1.0, 1.5, 2.0, 2.0, 3.0};
    // Each block must have seen its own due time on the clock, not the 4.999 at which the advance
    // ends.
    for (size_t i = 0; i < fires.size(); ++i) EXPECT_NEAR(fires[i].at, expected[i], 1e-6) << fires[i].name;
    for (const auto& t : {t1, t2a, t2b, t3}) EXPECT_FALSE(t->isValid());
}

TEST_F(NSTimerTest, ZeroIntervalFiresLaterNeverInsideTheCall) {
    auto timer = NSTimer::scheduledTimerWithTimeInterval(0, false, recorder("now"));
    // A negative delay counts as already due. The recorded time is a filler, as only the names are
    // compared here.
    DispatchQueue::main()->after(-1.0, [this] { fires.push_back({"after", 0}); });
    // Both are due by now, yet neither may run until the loop is pumped, so a caller can finish
    // its own setup before its block is called.
    EXPECT_TRUE(fires.empty());
    EXPECT_TRUE(settleUntil([&] { return fires.size() == 2; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"now", "after"}));
}

TEST_F(NSTimerTest, RepeatingTimerFiresOncePerIntervalUntilInvalidatedFromItsBlock) {
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [this](NSTimer& t) {
        fires.push_back({"tick", Clock::now() - kStart});
        // The timer ends itself while its own block is still running, at the fifth fire.
        if (fires.size() == 5) t.invalidate();
    });
    // Fires at 1, 2 and 3; the clock then stands at 3.5 and the next fire date is 4.
    MainRunLoop::advanceVirtualClock(3.5);
    ASSERT_EQ(fires.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(fires[i].at, static_cast<double>(i + 1), 1e-6);
    EXPECT_TRUE(timer->isValid());
    EXPECT_NEAR(timer->fireDate().timeIntervalSince1970() - kStart, 4.0, 1e-6);

    // The clock ends at 13.5, which leaves room for thirteen fires, but the invalidation at the
    // fifth, at 5, stops them.
    MainRunLoop::advanceVirtualClock(10.0);
    EXPECT_EQ(fires.size(), 5u);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(NSTimerTest, JumpOfTheClockFiresDueTimersInOrderAndSkipsMissedRepeats) {
    auto repeating = NSTimer::scheduledTimerWithTimeInterval(1.0, true, recorder("repeat"));
    auto once = NSTimer::scheduledTimerWithTimeInterval(0.5, false, recorder("once"));
    auto later = NSTimer::scheduledTimerWithTimeInterval(9.0, false, recorder("later"));
    // One jump to 3.5 passes 0.5 for the single timer and 1, 2 and 3 for the repeating one. The
    // latter fires once for all three, so two fires are expected in total.
    Clock::advance(3.5);
    ASSERT_TRUE(settleUntil([&] { return fires.size() == 2; }));
    // Here the timeout is the good outcome: pumping for another 0.1 must bring no third fire.
    EXPECT_FALSE(settleUntil([&] { return fires.size() > 2; }, 0.1));
    EXPECT_EQ(names(), (std::vector<std::string>{"once", "repeat"}));
    // The repeating timer keeps its rhythm: next at 4, not at 4.5 or 2.
    EXPECT_NEAR(repeating->fireDate().timeIntervalSince1970() - kStart, 4.0, 1e-6);
    EXPECT_TRUE(later->isValid());
    repeating->invalidate();
    later->invalidate();
}

TEST_F(NSTimerTest, InvalidatedTimerNeverFiresAndReleasesItsBlock) {
    auto held = std::make_shared<int>(7);
    // Once the local pointer is reset, the copy captured by the block is the only owner, so this
    // weak pointer tells when the block is destroyed.
    std::weak_ptr<int> watch = held;
    int ran = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [held, &ran](NSTimer&) { ++ran; });
    held.reset();
    EXPECT_FALSE(watch.expired()) << "a scheduled timer holds its block";
    timer->invalidate();
    // A second invalidation must change nothing.
    timer->invalidate();
    // The test still holds the timer, so the block was released by the invalidation and not by the
    // timer's destruction.
    EXPECT_TRUE(watch.expired());
    MainRunLoop::advanceVirtualClock(5.0);
    EXPECT_EQ(ran, 0);
}

TEST_F(NSTimerTest, OneShotTimerReleasesItsBlockAfterFiring) {
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    int ran = 0;
    // Only a weak pointer is kept, so whatever keeps the timer alive until it fires is the run
    // loop.
    std::weak_ptr<NSTimer> weakTimer =
        NSTimer::scheduledTimerWithTimeInterval(1.0, false, [held, &ran](NSTimer&) { ++ran; });
    held.reset();
    EXPECT_FALSE(weakTimer.expired()) << "the run loop holds a scheduled timer";
    MainRunLoop::advanceVirtualClock(1.0);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(weakTimer.expired());
}

TEST_F(NSTimerTest, TimerScheduledFromAWorkerFiresOnTheMainThread) {
    std::atomic<bool> scheduled{false};
    bool onMain = false;
    int ran = 0;
    // The worker is joined before the clock moves, so the timer is already registered when the
    // advance looks for due work, and the plain variables are not touched by two threads at once.
    std::thread([&] {
        (void)NSTimer::scheduledTimerWithTimeInterval(2.0, false, [&](NSTimer&) {
            onMain = NSThread::isMainThread();
            ++ran;
        });
        scheduled = true;
    }).join();
    MainRunLoop::advanceVirtualClock(2.0);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(onMain);
}

TEST_F(NSTimerTest, AdvanceFromAnotherThreadWakesThePumpingLoop) {
    auto timer = NSTimer::scheduledTimerWithTimeInterval(2.0, false, recorder("due"));
    // The jump may come before or after the loop starts to wait; the timer has to fire in both
    // cases.
    std::thread advancer([] { Clock::advance(2.0); });
    // The loop waits on the virtual clock; the advance must wake it.
    EXPECT_TRUE(settleUntil([&] { return fires.size() == 1; }));
    advancer.join();
}

TEST_F(NSTimerTest, EmptyBlockGivesAnInvalidTimer) {
    // An empty block still yields a timer object that can be asked, not a null pointer. The
    // advance below shows that the loop never tries to call the block.
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, {});
    EXPECT_FALSE(timer->isValid());
    MainRunLoop::advanceVirtualClock(3.0);
}

TEST_F(NSTimerTest, ResetInvalidatesEveryTimer) {
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, recorder("tick"));
    // The test's own pointer keeps the timer object alive, but the reset still has to end it and
    // drop its pending fire.
    MainRunLoop::reset();
    EXPECT_FALSE(timer->isValid());
    MainRunLoop::advanceVirtualClock(3.0);
    EXPECT_TRUE(fires.empty());
}

// Leaves the virtual clock off, so the intervals below pass in real time.
class NSTimerRealClockTest : public kestrin::test::MainQueueFixture {};

TEST_F(NSTimerRealClockTest, TimerFiresOnTheRealClockWhilePumping) {
    int ran = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(0.05, true, [&](NSTimer& t) {
        // The third fire both meets the awaited condition and ends the timer, so no fourth can
        // follow.
        if (++ran == 3) t.invalidate();
    });
    EXPECT_TRUE(settleUntil([&] { return ran == 3; }));
    EXPECT_FALSE(timer->isValid());
}

// A timer still pending when the process ends holds something whose release
// invalidates another timer (a store's engine, say): the end of the process
// releases it without touching the loop's half-destroyed state.
TEST(NSTimerAtExitTest, ATimerReleasedAtTheEndOfTheProcessMayInvalidateAnother) {
    // This style runs the test binary afresh for the child instead of only forking, which matters
    // in a process that may already have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct InvalidatesOnRelease {
                std::shared_ptr<NSTimer> other;
                // Runs during the exit: the holder's local pointer is reset first, so the pending
                // timer's block is its last owner, and the interval of 1.0e6 seconds does not
                // elapse before the process ends.
                ~InvalidatesOnRelease() {
                    if (other) other->invalidate();
                }
            };
            auto other = NSTimer::scheduledTimerWithTimeInterval(1.0e6, false, [](NSTimer&) {});
            auto holder = std::make_shared<InvalidatesOnRelease>();
            holder->other = other;
            NSTimer::scheduledTimerWithTimeInterval(1.0e6, false, [holder](NSTimer&) {});
            holder.reset();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
