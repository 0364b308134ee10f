/*
 * Builds two queues that each run one operation at a time and guards the pointers to them with a
 * mutex. Pausing, restarting and cancelling fetch the queue through the locked getter and act on
 * it after the lock is released. Suspension belongs to the queue object, so a replacement brings
 * its own state with it.
 */
#include "ui/browse/QueueManager.h"

#include "platform/dispatch/NSOperationQueue.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/Singleton.h"

namespace kestrin {

namespace {

std::shared_ptr<platform::NSOperationQueue> makeSerialQueue(const char* name) {
    auto queue = std::make_shared<platform::NSOperationQueue>();
    queue->setName(name);
    // One operation at a time is what makes the queue serial.
    queue->setMaxConcurrentOperationCount(1);
    queue->setQualityOfService(platform::DispatchPriority::High);
    return queue;
}

}  // namespace

QueueManager::QueueManager()
    : low_(makeSerialQueue(kLowPriorityQueueName)), high_(makeSerialQueue(kHighPriorityQueueName)) {}

std::shared_ptr<QueueManager> QueueManager::sharedInstance() {
    static platform::Singleton<QueueManager> shared;
    return shared.get();
}

std::shared_ptr<platform::NSOperationQueue> QueueManager::lowPriorityQueue() const {
    platform::MutexLock lock(mutex_);
    return low_;
}

void QueueManager::setLowPriorityQueue(const std::shared_ptr<platform::NSOperationQueue>& queue) {
    // Refusing null keeps both pointers set, which the calls below rely on: they use the getter's
    // result without a test.
    if (!queue) return;
    platform::MutexLock lock(mutex_);
    low_ = queue;
}

std::shared_ptr<platform::NSOperationQueue> QueueManager::highPriorityQueue() const {
    platform::MutexLock lock(mutex_);
    return high_;
}

void QueueManager::setHighPriorityQueue(const std::shared_ptr<platform::NSOperationQueue>& queue) {
    if (!queue) return;
    platform::MutexLock lock(mutex_);
    high_ = queue;
}

void QueueManager::pauseLowQueue() { lowPriorityQueue()->setSuspended(true); }
void QueueManager::pauseHighQueue() { highPriorityQueue()->setSuspended(true); }
void QueueManager::restartLowQueue() { lowPriorityQueue()->setSuspended(false); }
void QueueManager::restartHighQueue() { highPriorityQueue()->setSuspended(false); }
void QueueManager::cancelLowQueue() { lowPriorityQueue()->cancelAllOperations(); }
void QueueManager::cancelHighQueue() { highPriorityQueue()->cancelAllOperations(); }

}  // namespace kestrin
