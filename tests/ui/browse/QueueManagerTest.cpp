/*
 * Exercises a queue manager's low and high priority queues: their set-up, and how pausing,
 * restarting and cancelling act on work already added. The tests suspend a queue before adding
 * blocks, so that what is waiting is known exactly, then restart it and wait for it to drain
 * before reading the results.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "platform/dispatch/NSOperationQueue.h"
#include "tests/support/MainQueueFixture.h"
#include "ui/browse/QueueManager.h"

namespace kestrin::test {

TEST(QueueManagerTest, BothQueuesAreSerialAndNamed) {
    QueueManager manager;
    EXPECT_EQ(manager.lowPriorityQueue()->name(), "Kestrin low priority queue");
    EXPECT_EQ(manager.highPriorityQueue()->name(), "Kestrin high priority queue");
    EXPECT_EQ(manager.lowPriorityQueue()->maxConcurrentOperationCount(), 1);
    EXPECT_EQ(manager.highPriorityQueue()->maxConcurrentOperationCount(), 1);
    EXPECT_EQ(QueueManager::sharedInstance(), QueueManager::sharedInstance());
    // A queue is always there: an empty replacement is ignored.
    auto low = manager.lowPriorityQueue();
    manager.setLowPriorityQueue(nullptr);
    EXPECT_EQ(manager.lowPriorityQueue(), low);
}

TEST(QueueManagerTest, ASuspendedLowQueueHoldsItsWorkAndRunsItInOrderWhenRestarted) {
    QueueManager manager;
    manager.pauseLowQueue();
    manager.pauseLowQueue();  // pausing twice changes nothing
    // The blocks may run away from the test's thread, so the list is shared under this lock.
    std::mutex mutex;
    std::vector<int> ran;
    for (int i = 0; i < 5; ++i) {
        manager.lowPriorityQueue()->addOperationWithBlock([&, i] {
            std::lock_guard<std::mutex> lock(mutex);
            ran.push_back(i);
        });
    }
    // Held operations stay in the count, so five were accepted although none has run.
    EXPECT_EQ(manager.lowPriorityQueue()->operationCount(), 5);
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_TRUE(ran.empty()) << "held while suspended";
    }
    manager.restartLowQueue();
    manager.restartLowQueue();  // restarting a running queue changes nothing
    manager.lowPriorityQueue()->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(QueueManagerTest, CancellingDropsTheWaitingWork) {
    QueueManager manager;
    // Without the pause the block could run before the cancel reaches it, and the outcome would
    // depend on timing.
    manager.pauseHighQueue();
    bool ran = false;
    manager.highPriorityQueue()->addOperationWithBlock([&] { ran = true; });
    manager.cancelHighQueue();
    // The restart gives a block that outlived the cancel its chance to run; otherwise the flag
    // would stay false merely because the queue was suspended.
    manager.restartHighQueue();
    manager.highPriorityQueue()->waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(ran);
    EXPECT_EQ(manager.highPriorityQueue()->operationCount(), 0);
}

}  // namespace kestrin::test
