/*
 * Tests the limits, suspension, cancelling and lifetime of an operation queue, and operations
 * started by hand. Blocks added to a queue run on worker threads, so the tests follow them with
 * atomics or with a Recorder that notes their order and overlap. Where a test needs a certain
 * moment, such as an operation already running, it waits for a flag the block sets before it
 * suspends or cancels. No main queue is pumped here: waits either block in
 * waitUntilAllOperationsAreFinished or poll with a time limit.
 */
#include "platform/dispatch/NSOperationQueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/NSOperation.h"
#include "platform/dispatch/NSThread.h"

namespace {

using platform::NSOperation;
using platform::NSOperationQueue;
using platform::NSThread;

// Waits (bounded) until `done` holds; answers whether it did.
template <typename Pred>
bool waitUntil(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Keeps the order of runs and the most operations seen running at once.
struct Recorder {
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> inFlight{0};
    std::atomic<int> most{0};

    // The returned function refers to this recorder, which must outlive it. The tests therefore
    // wait for the queue before the recorder goes out of scope.
    std::function<void()> step(int i) {
        return [this, i] {
            const int now = ++inFlight;
            int seen = most.load();
            // Raises most to now without losing a higher value from another thread. A failed
            // exchange reloads seen: with now 3 and seen 1, if another thread stores 2 first, the
            // loop goes round with seen 2 and then stores 3.
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            // Stay in flight a moment so that overlapping runs show.
            for (int k = 0; k < 200; ++k) std::this_thread::yield();
            {
                // With a limit above one, several operations can append at the same time.
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            --inFlight;
        };
    }
};

TEST(NSOperationQueueTest, OneAtATimeRunsInOrderOffTheMainThread) {
    NSOperationQueue queue;
    queue.setName("Kestrin low priority queue");
    queue.setMaxConcurrentOperationCount(1);
    Recorder rec;
    std::atomic<bool> offMain{true};
    for (int i = 0; i < 50; ++i) queue.addOperationWithBlock([&, i] {
        if (NSThread::isMainThread()) offMain = false;
        // step only builds the function, and the second pair of parentheses runs it inside this
        // operation.
        rec.step(i)();
    });
    queue.waitUntilAllOperationsAreFinished();
    ASSERT_EQ(rec.order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(rec.order[i], i);
    EXPECT_EQ(rec.most, 1);
    EXPECT_TRUE(offMain);
    EXPECT_EQ(queue.operationCount(), 0);
    EXPECT_EQ(queue.name(), "Kestrin low priority queue");
}

TEST(NSOperationQueueTest, NeverRunsMoreThanItsLimit) {
    // 100 is more than the 40 operations added, so that round covers a limit which cannot be
    // reached.
    for (int limit : {2, 3, 100}) {
        NSOperationQueue queue;
        queue.setMaxConcurrentOperationCount(limit);
        EXPECT_EQ(queue.maxConcurrentOperationCount(), limit);
        Recorder rec;
        for (int i = 0; i < 40; ++i) queue.addOperationWithBlock(rec.step(i));
        queue.waitUntilAllOperationsAreFinished();
        EXPECT_EQ(rec.order.size(), 40u) << limit;
        // At most, not equal: how many really overlap depends on the threads available.
        EXPECT_LE(rec.most, limit);
    }
}

TEST(NSOperationQueueTest, SuspendedQueueHoldsOperationsUntilResumed) {
    NSOperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    // Suspended before anything is added, so no operation can slip through and all 5 stay counted.
    queue.setSuspended(true);
    EXPECT_TRUE(queue.isSuspended());
    Recorder rec;
    for (int i = 0; i < 5; ++i) queue.addOperationWithBlock(rec.step(i));
    EXPECT_EQ(queue.operationCount(), 5);
    {
        std::lock_guard lock(rec.mutex);
        EXPECT_TRUE(rec.order.empty());
    }
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(rec.order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(NSOperationQueueTest, SuspendLetsTheRunningOperationEndAndHoldsTheRest) {
    NSOperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    std::atomic<bool> started{false}, release{false};
    std::atomic<int> after{0};
    queue.addOperationWithBlock([&] {
        started = true;
        // Keeps the only slot busy until the test lets go, so the three operations added next have
        // to wait.
        waitUntil([&] { return release.load(); });
    });
    for (int i = 0; i < 3; ++i) queue.addOperationWithBlock([&] { ++after; });
    ASSERT_TRUE(waitUntil([&] { return started.load(); }));
    // Comes before the release. The other way round, a waiting operation could start in between.
    queue.setSuspended(true);
    release = true;
    // The count includes the running operation, so it drops from 4 to 3 when that one ends, and
    // the other three stay held.
    ASSERT_TRUE(waitUntil([&] { return queue.operationCount() == 3; }));
    EXPECT_EQ(after, 0);
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(after, 3);
}

TEST(NSOperationQueueTest, CancelAllStopsTheRunningAndDropsTheWaiting) {
    NSOperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    std::atomic<bool> started{false};
    std::atomic<bool> sawCancel{false};
    auto running = std::make_shared<NSOperation>([&](NSOperation& op) {
        started = true;
        // Cancelling does not interrupt the block, which has to look at its own operation and
        // return. The time limit turns a cancel that never shows into a failure, not a hang.
        sawCancel = waitUntil([&] { return op.isCancelled(); });
    });
    std::atomic<int> waitingRan{0};
    std::vector<std::shared_ptr<NSOperation>> waiting;
    for (int i = 0; i < 4; ++i) waiting.push_back(std::make_shared<NSOperation>([&](NSOperation&) { ++waitingRan; }));
    queue.addOperation(running);
    for (auto& op : waiting) queue.addOperation(op);
    // Without this wait the cancel could come before the first operation starts. Its block would
    // then never run, and sawCancel would stay false.
    ASSERT_TRUE(waitUntil([&] { return started.load(); }));

    queue.cancelAllOperations();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(running->isFinished());
    EXPECT_EQ(waitingRan, 0);
    for (auto& op : waiting) {
        EXPECT_TRUE(op->isCancelled());
        // A cancelled operation counts as finished although its block never ran, which is what
        // lets the wait above return.
        EXPECT_TRUE(op->isFinished());
    }
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST(NSOperationQueueTest, CancelAllEmptiesASuspendedQueue) {
    NSOperationQueue queue;
    queue.setSuspended(true);
    std::atomic<int> ran{0};
    for (int i = 0; i < 3; ++i) queue.addOperationWithBlock([&] { ++ran; });
    queue.cancelAllOperations();
    queue.waitUntilAllOperationsAreFinished();  // would wait for a resume if they were kept
    // Resuming would start anything still kept, so the zero below also shows that nothing was left
    // behind.
    queue.setSuspended(false);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST(NSOperationQueueTest, OperationRunsOnceEvenWhenAddedTwice) {
    NSOperationQueue first, second;
    std::atomic<int> ran{0};
    auto op = std::make_shared<NSOperation>([&](NSOperation&) { ++ran; });
    first.addOperation(op);
    first.addOperation(op);
    second.addOperation(op);
    // A null operation is ignored, and the waits below still return.
    first.addOperation(nullptr);
    first.waitUntilAllOperationsAreFinished();
    // The second queue must also get past an operation that the first one may have run.
    second.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(op->isFinished());
}

TEST(NSOperationQueueTest, OperationCancelledBeforeItStartsNeverRuns) {
    NSOperationQueue queue;
    std::atomic<int> ran{0};
    auto op = std::make_shared<NSOperation>([&](NSOperation&) { ++ran; });
    op->cancel();
    // The queue still accepts a cancelled operation and brings it to finished without calling its
    // block.
    queue.addOperation(op);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(op->isFinished());
    EXPECT_FALSE(op->isExecuting());
}

TEST(NSOperationQueueTest, OperationsFinishAfterTheQueueIsReleased) {
    std::atomic<int> ran{0};
    {
        auto queue = std::make_unique<NSOperationQueue>();
        queue->setMaxConcurrentOperationCount(1);
        for (int i = 0; i < 10; ++i) queue->addOperationWithBlock([&] { ++ran; });
    }
    // The queue is gone, so there is nothing left to wait on but the counter, which must reach all
    // 10.
    EXPECT_TRUE(waitUntil([&] { return ran == 10; }));
}

TEST(NSOperationQueueTest, OperationStartedTwiceRunsOnce) {
    // A plain int is enough, as start runs the block on the calling thread before it returns.
    int ran = 0;
    NSOperation op([&](NSOperation& self) {
        EXPECT_TRUE(self.isExecuting());
        ++ran;
    });
    op.start();
    // Finds the operation finished and leaves it alone, so ran stays at 1.
    op.start();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(op.isFinished());
}

}  // namespace
