/*
 * Wraps a std::mutex and, in builds without NDEBUG, records the holding thread, which assertHeld()
 * compares with the caller.
 */
#include "platform/foundation/Mutex.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void Mutex::lock() {
    mutex_.lock();
    markHeld();
}

void Mutex::unlock() {
    // Cleared while the mutex is still held: after the unlock, this store could wipe the id of a
    // thread that had just locked it.
    markReleased();
    mutex_.unlock();
}

bool Mutex::try_lock() {
    if (!mutex_.try_lock()) return false;
    markHeld();
    return true;
}

void Mutex::assertHeld() const {
#ifndef NDEBUG
    if (holder_.load(std::memory_order_relaxed) != std::this_thread::get_id()) {
        std::fputs("Mutex::assertHeld: the calling thread does not hold the mutex\n", stderr);
        std::abort();
    }
#endif
}

void Mutex::markHeld() {
#ifndef NDEBUG
    holder_.store(std::this_thread::get_id(), std::memory_order_relaxed);
#endif
}

void Mutex::markReleased() {
#ifndef NDEBUG
    holder_.store(std::thread::id{}, std::memory_order_relaxed);
#endif
}

}  // namespace platform
