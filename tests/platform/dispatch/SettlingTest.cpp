/*
 * Checks when the process counts as settled: no background work queued or running, nothing waiting
 * on the main queue, no timer due and no transfer open. Tests keep work busy with a gate or a
 * sleep on the virtual clock, look at the description of what is due, then let Settling::settle
 * pump until results have landed or its time bound passes. The counts are shared by the whole
 * process, so a test has to end with none left.
 */
#include "platform/dispatch/Settling.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSOperationQueue.h"
#include "platform/dispatch/NSThread.h"
#include "platform/dispatch/PendingWork.h"
#include "platform/foundation/Clock.h"
#include "tests/support/MainQueueFixture.h"

namespace kestrin::test {
namespace {

using platform::BackgroundWork;
using platform::Clock;
using platform::DispatchQueue;
using platform::Settling;

class SettlingTest : public MainQueueFixture {
protected:
    void TearDown() override {
        // Nothing of one test may still count in the next.
        std::string due;
        // Settles before the base class tears down the main queue, since finishing the work may
        // still need that queue.
        EXPECT_TRUE(Settling::settle(kPumpTimeoutSeconds, &due)) << due;
        MainQueueFixture::TearDown();
    }
};

// Work held by a gate the test opens, so that it is still busy when looked at.
struct Gate {
    std::promise<void> open;
    // Shared, so that several blocks can each wait on their own copy. It is initialised from the
    // promise above, so the order of the two members matters.
    std::shared_future<void> opened = open.get_future().share();
};

TEST_F(SettlingTest, QueuedOrRunningWorkIsDueUntilItsResultHasLanded) {
    auto operations = std::make_shared<platform::NSOperationQueue>();
    operations->setName("Thumbnails");
    struct Case {
        const char* label;
        std::function<void(std::function<void()>)> start;
    };
    const Case cases[] = {
        {"global-default", [](auto work) { DispatchQueue::global()->async(std::move(work)); }},
        {"SearchQueue", [](auto work) { DispatchQueue::serial("SearchQueue")->async(std::move(work)); }},
        {"Thumbnails", [&](auto work) { operations->addOperationWithBlock(std::move(work)); }},
    };
    for (const Case& c : cases) {
        Gate gate;
        bool landed = false;
        // The block takes the future by value, and hands its result to the main queue as a second
        // step after the gate opens.
        c.start([opened = gate.opened, &landed] {
            opened.wait();
            DispatchQueue::main()->async([&landed] { landed = true; });
        });
        // Needs no wait for the block to start, because queued and running work count alike.
        EXPECT_FALSE(Settling::isSettled()) << c.label;
        EXPECT_EQ(Settling::describeDue(), std::string(c.label) + " (1)");
        gate.open.set_value();
        std::string due;
        ASSERT_TRUE(Settling::settle(kPumpTimeoutSeconds, &due)) << c.label << ": " << due;
        // The worker's block is finished once it has queued its result, so only this flag proves
        // that settling also waited for the main queue.
        EXPECT_TRUE(landed) << c.label << ": settled before the result ran on the main queue";
    }
}

TEST_F(SettlingTest, TrackedWorkCountsOnceUntilItRunsOrIsDropped) {
    {
        auto work = BackgroundWork::track("Export", [] {});
        // Copies share one entry: the count stays 1 and falls to 0 only when the last copy is
        // gone.
        const auto copy = work;
        EXPECT_EQ(BackgroundWork::busyCount(), 1);
        EXPECT_EQ(BackgroundWork::describeBusy(), "Export (1)");
    }
    EXPECT_EQ(BackgroundWork::busyCount(), 0) << "work dropped without running";
    EXPECT_EQ(BackgroundWork::describeBusy(), "");
    // A null function gives an empty result instead of a tracked entry.
    EXPECT_FALSE(BackgroundWork::track("Export", nullptr));
}

TEST_F(SettlingTest, ASleeperOnTheVirtualClockIsDueOnlyOnceTheClockReachesIt) {
    useVirtualClock();
    bool woke = false;
    DispatchQueue::global()->async([&woke] {
        platform::NSThread::sleepForTimeInterval(10.0);
        DispatchQueue::main()->async([&woke] { woke = true; });
    });
    std::string due;
    // The sleeper wakes at 10 seconds on a clock that stands still, so waiting for it here would
    // use up the whole bound.
    ASSERT_TRUE(Settling::settle(kPumpTimeoutSeconds, &due)) << "a sleeper was awaited: " << due;
    EXPECT_FALSE(woke);
    // At 9 of 10 seconds the sleeper is still not due; the next second reaches its wake time and
    // makes it count.
    Clock::advance(9.0);
    EXPECT_TRUE(Settling::isSettled());
    Clock::advance(1.0);
    ASSERT_TRUE(Settling::settle(kPumpTimeoutSeconds, &due)) << due;
    EXPECT_TRUE(woke) << "settled before the sleeper's result landed";
}

TEST_F(SettlingTest, MainQueueWorkDueTimersAndTransfersAreDue) {
    useVirtualClock();
    int ran = 0;
    DispatchQueue::main()->async([&ran] { ++ran; });
    EXPECT_EQ(Settling::describeDue(), "main queue");
    DispatchQueue::main()->after(5, [&ran] { ++ran; });
    ASSERT_TRUE(Settling::settle(kPumpTimeoutSeconds, nullptr));
    EXPECT_EQ(ran, 1) << "a timer not yet due is not awaited";
    // The delayed block is due as soon as the clock reaches 5, even before the loop has run it.
    Clock::advance(5);
    EXPECT_FALSE(Settling::isSettled());
    ASSERT_TRUE(Settling::settle(kPumpTimeoutSeconds, nullptr));
    EXPECT_EQ(ran, 2);

    platform::PendingWork::begin();
    EXPECT_EQ(Settling::describeDue(), "network transfers (1)");
    // Nothing ends the transfer while this pumps, so it has to give up after its short bound and
    // return false.
    EXPECT_FALSE(Settling::settle(0.05, nullptr));
    platform::PendingWork::end();
    EXPECT_TRUE(Settling::isSettled());
}

TEST_F(SettlingTest, WorkBusyPastTheBoundIsNamed) {
    Gate gate;
    // One gate holds three blocks. The two on the global queue are summed under one label, which
    // gives the (2) expected below.
    DispatchQueue::serial("BackupQueue")->async([opened = gate.opened] { opened.wait(); });
    DispatchQueue::global()->async([opened = gate.opened] { opened.wait(); });
    DispatchQueue::global()->async([opened = gate.opened] { opened.wait(); });
    std::string due;
    EXPECT_FALSE(Settling::settle(0.2, &due));
    EXPECT_EQ(due, "BackupQueue (1), global-default (2)");
    // Lets the blocks finish; otherwise the settling in TearDown would run into its bound.
    gate.open.set_value();
}

}  // namespace
}  // namespace kestrin::test
