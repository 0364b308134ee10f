#pragma once

#include <memory>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {
class NSOperationQueue;
}

namespace kestrin {

// The two serial queues on which card images are prepared off the main
// thread. The low-priority queue carries the card loads of list and grid
// cells; the grid suspends it while it scrolls fast so that cards scrolled
// past wait, and resumes it when the scroll slows or ends. "Low" and "high"
// name their use, not a scheduling priority. Work on these queues hands its
// results back to the main queue itself. Thread-safe.
class QueueManager {
public:
    static constexpr const char* kLowPriorityQueueName = "Kestrin low priority queue";
    static constexpr const char* kHighPriorityQueueName = "Kestrin high priority queue";

    // Both queues are made here: serial, user-initiated.
    QueueManager();
    QueueManager(const QueueManager&) = delete;
    QueueManager& operator=(const QueueManager&) = delete;

    // The one instance of the process, made on first use (thread-safe).
    static std::shared_ptr<QueueManager> sharedInstance();

    std::shared_ptr<platform::NSOperationQueue> lowPriorityQueue() const;
    // Replaces the queue; an empty pointer is ignored (the queue is always there).
    void setLowPriorityQueue(const std::shared_ptr<platform::NSOperationQueue>& queue);
    std::shared_ptr<platform::NSOperationQueue> highPriorityQueue() const;
    void setHighPriorityQueue(const std::shared_ptr<platform::NSOperationQueue>& queue);

    // Suspends: running work finishes, waiting work holds until restarted.
    // Pausing a paused queue or restarting a running one changes nothing.
    void pauseLowQueue();
    void pauseHighQueue();
    // Resumes: held work runs one at a time, in the order it was added.
    void restartLowQueue();
    void restartHighQueue();
    // Cancels every operation: running ones are told, waiting ones are dropped.
    void cancelLowQueue();
    void cancelHighQueue();

private:
    mutable platform::Mutex mutex_;
    std::shared_ptr<platform::NSOperationQueue> low_ KESTRIN_GUARDED_BY(mutex_);
    std::shared_ptr<platform::NSOperationQueue> high_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace kestrin
