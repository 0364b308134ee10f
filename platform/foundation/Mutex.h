#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

// A std::mutex that clang's thread-safety analysis knows as a capability, so
// that the members it guards can say so (KESTRIN_GUARDED_BY). Lock it through
// MutexLock, or UniqueMutexLock where a condition variable waits on it.
// Debug builds remember the holding thread for assertHeld.
class KESTRIN_CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() KESTRIN_ACQUIRE();
    void unlock() KESTRIN_RELEASE();
    [[nodiscard]] bool try_lock() KESTRIN_TRY_ACQUIRE(true);

    // States that the calling thread holds the mutex: debug builds abort when
    // it does not; release builds (NDEBUG) check nothing.
    void assertHeld() const KESTRIN_ASSERT_CAPABILITY(this);

private:
    friend class UniqueMutexLock;
    // The holding thread is forgotten while a condition variable waits with
    // the mutex released, and remembered again once the wait has it back.
    void markHeld();
    void markReleased();

    std::mutex mutex_;
#ifndef NDEBUG
    std::atomic<std::thread::id> holder_{};
#endif
};

}  // namespace platform
