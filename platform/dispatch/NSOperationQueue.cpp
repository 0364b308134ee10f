/*
 * Runs operations on the shared thread pools under a limit and a suspend switch of the queue's
 * own. Adding an operation, resuming, changing the limit and finishing an operation all lead to
 * startAllowed(), which moves what it may from waiting to running and submits it, so each
 * operation that ends can let in the next. The lists and settings live in one State and are read
 * and changed under its mutex.
 */
#include "platform/dispatch/NSOperationQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/NSOperation.h"
#include "platform/dispatch/ThreadPool.h"

namespace platform {
namespace {
// How the busy work of a queue without a name is reported.
constexpr const char* kUnnamedLabel = "operation queue";
}  // namespace

// Shared by the queue and the tasks it hands to the workers, so that started
// work still finds it after the queue object is gone.
struct NSOperationQueue::State : std::enable_shared_from_this<State> {
    mutable std::mutex mutex;
    std::condition_variable idle;
    std::string name;
    int maxConcurrent = kDefaultMaxConcurrentOperationCount;
    DispatchPriority priority = DispatchPriority::Default;
    bool suspended = false;
    std::deque<std::shared_ptr<NSOperation>> waiting;
    std::vector<std::shared_ptr<NSOperation>> running;

    // Starts waiting operations while the queue allows. Called with the lock held.
    void startAllowed(std::unique_lock<std::mutex>& lock) {
        // Operations enter running under the lock, before they are submitted, so a thread that
        // gets the lock during the submits already counts them against the limit. With a limit of
        // 2, one running and three waiting, the loop takes one and leaves two.
        std::vector<std::shared_ptr<NSOperation>> toStart;
        while (!suspended && !waiting.empty() &&
               (maxConcurrent < 1 || static_cast<int>(running.size()) < maxConcurrent)) {
            auto op = std::move(waiting.front());
            waiting.pop_front();
            running.push_back(op);
            toStart.push_back(std::move(op));
        }
        // Priority and name are copied here because a setter may change them once the lock is
        // released.
        const DispatchPriority workers = priority;
        const std::string label = name.empty() ? std::string(kUnnamedLabel) : name;
        lock.unlock();
        auto& pool = ThreadPool::forPriority(workers);
        // An operation counts as busy from its start until it has finished;
        // the ones it lets start are counted before it ends.
        for (auto& op : toStart) {
            pool.submit(BackgroundWork::track(label, [self = shared_from_this(), op] {
                op->start();
                self->finished(op);
            }));
        }
        lock.lock();
    }

    void finished(const std::shared_ptr<NSOperation>& op) {
        std::unique_lock lock(mutex);
        // Leaving running first frees the slot that startAllowed() may fill.
        std::erase(running, op);
        startAllowed(lock);
        // Looked at only after startAllowed() has taken the lock again, since operations may have
        // been added or ended meanwhile.
        if (waiting.empty() && running.empty()) idle.notify_all();
    }
};

NSOperationQueue::NSOperationQueue() : state_(std::make_shared<State>()) {}

NSOperationQueue::~NSOperationQueue() = default;

void NSOperationQueue::setName(const std::string& name) {
    std::lock_guard lock(state_->mutex);
    state_->name = name;
}

std::string NSOperationQueue::name() const {
    std::lock_guard lock(state_->mutex);
    return state_->name;
}

void NSOperationQueue::setMaxConcurrentOperationCount(int count) {
    std::unique_lock lock(state_->mutex);
    state_->maxConcurrent = count < 1 ? kDefaultMaxConcurrentOperationCount : count;
    // A raised limit lets waiting operations start at once; a lowered one stops nothing, and new
    // starts hold off until enough running ones have ended.
    state_->startAllowed(lock);
}

int NSOperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->maxConcurrent;
}

void NSOperationQueue::setQualityOfService(DispatchPriority priority) {
    std::lock_guard lock(state_->mutex);
    state_->priority = priority;
}

DispatchPriority NSOperationQueue::qualityOfService() const {
    std::lock_guard lock(state_->mutex);
    return state_->priority;
}

void NSOperationQueue::addOperation(const std::shared_ptr<NSOperation>& operation) {
    // The flag is claimed atomically before the lock is taken, because two queues have different
    // mutexes and could otherwise both accept the same operation.
    if (!operation || operation->enqueued_.exchange(true)) return;
    std::unique_lock lock(state_->mutex);
    state_->waiting.push_back(operation);
    state_->startAllowed(lock);
}

void NSOperationQueue::addOperationWithBlock(std::function<void()> block) {
    if (!block) return;
    addOperation(std::make_shared<NSOperation>([block = std::move(block)](NSOperation&) { block(); }));
}

void NSOperationQueue::setSuspended(bool suspended) {
    std::unique_lock lock(state_->mutex);
    state_->suspended = suspended;
    state_->startAllowed(lock);
}

bool NSOperationQueue::isSuspended() const {
    std::lock_guard lock(state_->mutex);
    return state_->suspended;
}

void NSOperationQueue::cancelAllOperations() {
    // Declared outside the locked block, so that the last reference to an operation, and what its
    // block holds, is not released under the lock.
    std::deque<std::shared_ptr<NSOperation>> dropped;
    {
        std::lock_guard lock(state_->mutex);
        dropped.swap(state_->waiting);
        for (auto& op : state_->running) op->cancel();
        // While something still runs, the waiters are woken by finished() instead.
        if (state_->running.empty()) state_->idle.notify_all();
    }
    for (auto& op : dropped) {
        op->cancel();
        op->start();  // cancelled: only marks it finished
    }
}

void NSOperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [this] { return state_->waiting.empty() && state_->running.empty(); });
}

int NSOperationQueue::operationCount() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->waiting.size() + state_->running.size());
}

}  // namespace platform
