#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchPriority.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

// The worker threads behind one global priority. Threads are started on demand,
// when work waits and no worker is idle, up to a fixed maximum; they then stay
// for the life of the pool. Work runs in the order it was submitted, several
// items at once. Thread-safe.
class ThreadPool {
public:
    using Work = std::function<void()>;

    // The shared pool of a priority, made on first use and stopped at exit.
    static ThreadPool& forPriority(DispatchPriority priority);

    ThreadPool(DispatchPriority priority, std::size_t maxThreads);
    // Lets the items that are running end, drops the ones still waiting and
    // joins every worker.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Stops the shared pools as the destructor does, so that no work runs
    // while the program's statics are being destroyed. Work submitted later
    // is dropped. Called once the application's run loop has ended.
    static void stopSharedPools();

    // Queues `work` for a worker; never runs it inside the call. Empty work is ignored.
    void submit(Work work);

    // The most threads a shared pool starts (work beyond waits for a free worker).
    static constexpr std::size_t kMaxThreads = 64;

private:
    struct SharedPools;
    static SharedPools& shared();
    void stop();
    void workerLoop();

    const DispatchPriority priority_;
    const std::size_t maxThreads_;
    Mutex mutex_;
    std::condition_variable wake_;
    std::deque<Work> queue_ KESTRIN_GUARDED_BY(mutex_);
    // Added under mutex_; stop() alone joins them, once stopping_ lets no new one start.
    std::vector<std::thread> threads_;
    std::size_t idle_ KESTRIN_GUARDED_BY(mutex_) = 0;
    bool stopping_ KESTRIN_GUARDED_BY(mutex_) = false;
};

}  // namespace platform
