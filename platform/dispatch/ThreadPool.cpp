#include "platform/dispatch/ThreadPool.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/dispatch/ProcessLifetime.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/UniqueMutexLock.h"

namespace platform {
namespace {

// Lower-priority workers get a higher nice value. Raising it is always
// allowed; a failure leaves the thread at normal priority, which is harmless.
void applyPriority(DispatchPriority priority) {
    if (priority != DispatchPriority::Low) return;
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, tid, 10);
}

}  // namespace

struct ThreadPool::SharedPools {
    ThreadPool high{DispatchPriority::High, kMaxThreads};
    ThreadPool normal{DispatchPriority::Default, kMaxThreads};
    ThreadPool low{DispatchPriority::Low, kMaxThreads};
};

ThreadPool::SharedPools& ThreadPool::shared() {
    // Workers post to the main queue and ask for the global queues; touching
    // them first makes them outlive the pools at exit (statics are destroyed in
    // reverse order of construction, and a pool joins its workers when it goes).
    MainRunLoop::isMainThread();
    DispatchQueue::main();
    DispatchQueue::global(DispatchPriority::Default);
    // The pools are stopped (their workers joined) when the process ends, at
    // the point where their destruction would have come, but never destroyed:
    // a thread of another kind still running then finds a stopped pool, which
    // drops its work.
    static ProcessLifetime<SharedPools> pools;
    static const bool stoppedAtExit = std::atexit([] { stopSharedPools(); }) == 0;
    (void)stoppedAtExit;
    return pools.get();
}

ThreadPool& ThreadPool::forPriority(DispatchPriority priority) {
    auto& pools = shared();
    switch (priority) {
        case DispatchPriority::High: return pools.high;
        case DispatchPriority::Low: return pools.low;
        case DispatchPriority::Default: break;
    }
    return pools.normal;
}

void ThreadPool::stopSharedPools() {
    auto& pools = shared();
    pools.high.stop();
    pools.normal.stop();
    pools.low.stop();
}

ThreadPool::ThreadPool(DispatchPriority priority, std::size_t maxThreads)
    : priority_(priority), maxThreads_(maxThreads == 0 ? 1 : maxThreads) {}

ThreadPool::~ThreadPool() { stop(); }

void ThreadPool::stop() {
    std::deque<Work> dropped;
    {
        MutexLock lock(mutex_);
        stopping_ = true;
        dropped.swap(queue_);
    }
    wake_.notify_all();
    // Only this call joins: new workers are no longer started once stopping.
    for (auto& thread : threads_) {
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
    }
    // `dropped` is released here, after the workers, outside the lock.
}

void ThreadPool::submit(Work work) {
    if (!work) return;
    {
        MutexLock lock(mutex_);
        if (stopping_) return;
        queue_.push_back(std::move(work));
        if (queue_.size() > idle_ && threads_.size() < maxThreads_)
            threads_.emplace_back([this] { workerLoop(); });
    }
    wake_.notify_one();
}

void ThreadPool::workerLoop() {
    applyPriority(priority_);
    UniqueMutexLock lock(mutex_);
    for (;;) {
        ++idle_;
        lock.wait(wake_, [this]() KESTRIN_REQUIRES(mutex_) { return stopping_ || !queue_.empty(); });
        --idle_;
        if (stopping_) return;
        Work work = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        work();
        work = nullptr;  // captured state is released before the next wait
        lock.lock();
    }
}

}  // namespace platform
