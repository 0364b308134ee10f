/*
 * Exercises the main, global and serial queues, delayed work, the main run loop and sleeping on
 * the virtual clock. Main-queue items run only while the test thread pumps them, through
 * settleUntil or MainRunLoop::run, whereas global and serial items run on other threads. Results
 * therefore often travel from a worker to the main queue, where a plain flag ends the wait. Most
 * locals are captured by reference, so a test has to see its work end before it returns.
 */
#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/dispatch/NSThread.h"
#include "platform/dispatch/Settling.h"
#include "platform/foundation/Clock.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/SettleUntil.h"

namespace {

using platform::Clock;
using platform::DispatchPriority;
using platform::DispatchQueue;
using platform::MainRunLoop;
using platform::NSThread;
using kestrin::test::settleUntil;

class DispatchQueueTest : public kestrin::test::MainQueueFixture {};

// Waits (bounded) until `flag` is set; answers whether it was.
bool waitFor(const std::atomic<bool>& flag) {
    // Only yields and runs no main-queue items, so on the main thread it can wait just for flags
    // that other threads set.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST_F(DispatchQueueTest, MainQueueRunsLaterInOrderOnTheMainThread) {
    std::vector<int> order;
    bool allOnMain = true;
    for (int i = 0; i < 100; ++i)
        DispatchQueue::main()->async([&, i] {
            allOnMain = allOnMain && NSThread::isMainThread();
            order.push_back(i);
        });
    // The test thread is the main thread and has not pumped yet, so none of the 100 items can have
    // run.
    EXPECT_TRUE(order.empty()) << "main-queue work ran inside async";
    ASSERT_TRUE(settleUntil([&] { return order.size() == 100; }));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_TRUE(allOnMain);
}

TEST_F(DispatchQueueTest, MainQueueKeepsEachPostersOrder) {
    constexpr int kThreads = 4;
    constexpr int kItems = 250;
    std::vector<std::pair<int, int>> received;  // touched on the main thread only
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kItems; ++i)
                DispatchQueue::main()->async([&, t, i] { received.emplace_back(t, i); });
        });
    for (auto& p : posters) p.join();
    ASSERT_TRUE(settleUntil([&] { return received.size() == kThreads * kItems; }));
    // next[t] is the index due from poster t. Posters may interleave freely: (0,0), (1,0), (0,1)
    // passes, while (0,1) ahead of (0,0) fails.
    std::vector<int> next(kThreads, 0);
    for (const auto& [t, i] : received) {
        EXPECT_EQ(i, next[t]) << "poster " << t;
        next[t] = i + 1;
    }
}

TEST_F(DispatchQueueTest, GlobalQueuesRunOffMainAndHandBackToMain) {
    for (auto priority : {DispatchPriority::High, DispatchPriority::Default, DispatchPriority::Low}) {
        // Atomic because a worker writes it. The two flags below are plain, as they are written
        // and read on the main thread alone.
        std::atomic<bool> ranOffMain{false};
        bool backOnMain = false;
        bool done = false;
        DispatchQueue::global(priority)->async([&] {
            ranOffMain = !NSThread::isMainThread();
            DispatchQueue::main()->async([&] {
                backOnMain = NSThread::isMainThread();
                done = true;
            });
        });
        ASSERT_TRUE(settleUntil([&] { return done; })) << static_cast<int>(priority);
        EXPECT_TRUE(ranOffMain) << static_cast<int>(priority);
        EXPECT_TRUE(backOnMain) << static_cast<int>(priority);
    }
}

TEST_F(DispatchQueueTest, GlobalQueueRunsItemsConcurrently) {
    // Each item waits for the other: a queue running one item at a time would
    // leave both unmet.
    std::atomic<bool> first{false}, second{false}, firstSaw{false}, secondSaw{false};
    std::atomic<int> ended{0};
    auto queue = DispatchQueue::global(DispatchPriority::Default);
    queue->async([&] {
        first = true;
        firstSaw = waitFor(second);
        ++ended;
    });
    queue->async([&] {
        second = true;
        secondSaw = waitFor(first);
        ++ended;
    });
    // The limit of 60 seconds is longer than the 20 that waitFor allows, so the items end before
    // the locals they refer to go, even when they fail to meet.
    ASSERT_TRUE(settleUntil([&] { return ended == 2; }, 60));
    EXPECT_TRUE(firstSaw);
    EXPECT_TRUE(secondSaw);
}

TEST_F(DispatchQueueTest, SerialQueueRunsOneAtATimeInOrder) {
    auto queue = DispatchQueue::serial("SearchManagerQueue");
    EXPECT_EQ(queue->label(), "SearchManagerQueue");
    EXPECT_EQ(queue->kind(), DispatchQueue::Kind::Serial);
    constexpr int kItems = 300;
    std::vector<int> order;  // guarded by the queue being serial
    std::atomic<int> inFlight{0};
    std::atomic<int> mostInFlight{0};
    std::atomic<bool> offMain{true};
    for (int i = 0; i < kItems; ++i)
        queue->async([&, i] {
            // Raised on entry and lowered as the last step, so two items overlapping anywhere in
            // between would give 2 here.
            const int now = ++inFlight;
            mostInFlight = std::max(mostInFlight.load(), now);
            if (NSThread::isMainThread()) offMain = false;
            // Giving up the processor now and then, at items 0, 50, 100 and so on, offers an
            // overlapping item a chance to show itself.
            if (i % 50 == 0) std::this_thread::yield();
            order.push_back(i);
            --inFlight;
        });
    bool done = false;
    // Queued last, so it runs after the 300 items. Its hop to the main queue sets done there, and
    // the test can then read order without a lock.
    queue->async([&] { DispatchQueue::main()->async([&] { done = true; }); });
    ASSERT_TRUE(settleUntil([&] { return done; }));
    ASSERT_EQ(order.size(), static_cast<size_t>(kItems));
    for (int i = 0; i < kItems; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(mostInFlight, 1);
    EXPECT_TRUE(offMain);
}

TEST_F(DispatchQueueTest, SerialQueueFinishesQueuedWorkAfterBeingReleased) {
    std::atomic<int> ran{0};
    {
        // The only handle held here goes at the closing brace, while items may still be waiting.
        // They must run all the same.
        auto queue = DispatchQueue::serial("released");
        for (int i = 0; i < 20; ++i) queue->async([&] { ++ran; });
    }
    EXPECT_TRUE(settleUntil([&] { return ran == 20; }));
}

TEST_F(DispatchQueueTest, AfterOnVirtualClockWaitsForTheDelayThenRunsOnTheQueue) {
    useVirtualClock();
    auto queue = DispatchQueue::serial("delayed");
    std::atomic<bool> ran{false};
    std::atomic<bool> ranOffMain{false};
    queue->after(5.0, [&] {
        ranOffMain = !NSThread::isMainThread();
        ran = true;
    });
    // At 4.9 of 5.0 seconds the item is not due, so ran is false for certain and no wait is
    // needed.
    MainRunLoop::advanceVirtualClock(4.9);
    EXPECT_FALSE(ran);
    MainRunLoop::advanceVirtualClock(0.1);
    // The clock has now reached 4.9 + 0.1 = 5.0, but the item still has to run on a worker, hence
    // the wait.
    ASSERT_TRUE(settleUntil([&] { return ran.load(); }));
    EXPECT_TRUE(ranOffMain);
}

TEST_F(DispatchQueueTest, EmptyWorkIsIgnored) {
    DispatchQueue::main()->async({});
    DispatchQueue::global()->async({});
    DispatchQueue::serial("empty")->async({});
    DispatchQueue::main()->after(0, {});
    bool ran = false;
    // Calling an empty std::function would throw. This last item shows that the main queue goes on
    // past the ignored ones.
    DispatchQueue::main()->async([&] { ran = true; });
    EXPECT_TRUE(settleUntil([&] { return ran; }));
}

TEST_F(DispatchQueueTest, IsMainThreadOnlyOnTheNamedThread) {
    EXPECT_TRUE(NSThread::isMainThread());
    // Starts as true, so that the check passes only if the thread really stored false.
    std::atomic<bool> onWorker{true};
    std::thread([&] { onWorker = NSThread::isMainThread(); }).join();
    EXPECT_FALSE(onWorker);
}

TEST_F(DispatchQueueTest, PumpGivesUpAfterItsBound) {
    EXPECT_FALSE(settleUntil([] { return false; }, 0.05));
}

TEST_F(DispatchQueueTest, RunReturnsOnStopAfterEarlierWork) {
    std::vector<int> ran;
    DispatchQueue::main()->async([&] { ran.push_back(1); });
    std::thread worker([&] {
        DispatchQueue::main()->async([&] { ran.push_back(2); });
        // Posted behind item 2 by the same thread, so the stop cannot overtake it. Item 1 was
        // queued before the worker existed, which fixes the order as 1, 2.
        DispatchQueue::main()->async([] { MainRunLoop::stop(); });
    });
    MainRunLoop::run();
    worker.join();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(DispatchQueueTest, RunReturnsOnStopFromAnotherThread) {
    std::atomic<bool> started{false};
    DispatchQueue::main()->async([&] { started = true; });
    std::thread stopper([&] {
        // started is set by an item that run itself executes, so the stop arrives while the loop
        // is going and not before it.
        if (waitFor(started)) MainRunLoop::stop();
    });
    MainRunLoop::run();  // hangs the test if the stop is lost
    stopper.join();
    EXPECT_TRUE(started);
}

// A worker about to sleep on the virtual clock reads the time when the sleep
// begins: the test waits until it is asleep (nothing due) before it advances.
void settle() { EXPECT_TRUE(kestrin::test::settleUntil(platform::Settling::isSettled)); }

TEST_F(DispatchQueueTest, SleepOnVirtualClockEndsWhenTheClockReachesIt) {
    useVirtualClock();
    std::atomic<bool> sleeping{false};
    std::atomic<bool> woke{false};
    DispatchQueue::global()->async([&] {
        sleeping = true;
        NSThread::sleepForTimeInterval(10.0);
        woke = true;
    });
    ASSERT_TRUE(waitFor(sleeping));
    // sleeping is set just before the sleep and does not prove that it has begun. Were the clock
    // advanced first, the sleep would start at 5 and last until 15, while the test only reaches
    // 10.
    settle();
    Clock::advance(5.0);
    settle();
    // Half of the ten seconds have passed, and settling again gives a worker woken too early the
    // time to show it.
    EXPECT_FALSE(woke);
    Clock::advance(5.0);
    EXPECT_TRUE(settleUntil([&] { return woke.load(); }));
}

TEST_F(DispatchQueueTest, SleepOnVirtualClockEndsWhenBackOnRealTime) {
    useVirtualClock();
    std::atomic<bool> sleeping{false};
    std::atomic<bool> woke{false};
    DispatchQueue::global()->async([&] {
        sleeping = true;
        // Short enough that a worker which missed the virtual clock still ends.
        NSThread::sleepForTimeInterval(5.0);
        woke = true;
    });
    ASSERT_TRUE(waitFor(sleeping));
    settle();
    // The virtual clock is not advanced in this test: leaving it is what has to wake the sleeper.
    Clock::useReal();
    EXPECT_TRUE(settleUntil([&] { return woke.load(); }));
}

}  // namespace
