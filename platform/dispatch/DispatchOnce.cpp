/*
 * Double-checked locking: once the work has run, a call costs one atomic load and takes no mutex.
 */
#include "platform/dispatch/DispatchOnce.h"
#include "platform/foundation/MutexLock.h"

namespace platform {

void DispatchOnce::perform(const std::function<void()>& work) {
    if (done_.load(std::memory_order_acquire)) return;
    MutexLock lock(mutex_);
    if (done_.load(std::memory_order_relaxed)) return;
    if (work) work();
    // Stored after the work, so the unlocked check never passes while it still runs.
    done_.store(true, std::memory_order_release);
}

void DispatchOnce::reset() {
    MutexLock lock(mutex_);
    done_.store(false, std::memory_order_release);
}

}  // namespace platform
