#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

// Holds a Mutex from construction to the end of the scope, or to unlock();
// lock() takes it again. A condition variable waits through it: the wait
// releases the mutex and has it back before it returns, as with
// std::unique_lock. A predicate that reads guarded members states the mutex
// it runs under (`[this]() KESTRIN_REQUIRES(mutex_) { return ready_; }`).
class KESTRIN_SCOPED_CAPABILITY UniqueMutexLock {
public:
    explicit UniqueMutexLock(Mutex& mutex) KESTRIN_ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~UniqueMutexLock() KESTRIN_RELEASE() {
        if (held_) mutex_.unlock();
    }
    UniqueMutexLock(const UniqueMutexLock&) = delete;
    UniqueMutexLock& operator=(const UniqueMutexLock&) = delete;

    void lock() KESTRIN_ACQUIRE() {
        mutex_.lock();
        held_ = true;
    }
    void unlock() KESTRIN_RELEASE() {
        held_ = false;
        mutex_.unlock();
    }

    // Waits until `ready()` answers true.
    template <class Predicate>
    void wait(std::condition_variable& condition, Predicate ready) KESTRIN_NO_THREAD_SAFETY_ANALYSIS {
        waitWith([&](std::unique_lock<std::mutex>& native) {
            condition.wait(native, heldWhile(ready));
            return true;
        });
    }
    // Waits until `ready()` answers true or `timeout` has passed; answers ready().
    template <class Rep, class Period, class Predicate>
    bool waitFor(std::condition_variable& condition, const std::chrono::duration<Rep, Period>& timeout,
                 Predicate ready) KESTRIN_NO_THREAD_SAFETY_ANALYSIS {
        return waitWith([&](std::unique_lock<std::mutex>& native) {
            return condition.wait_for(native, timeout, heldWhile(ready));
        });
    }
    // Waits until `ready()` answers true or `deadline` has come; answers ready().
    template <class Clock, class Duration, class Predicate>
    bool waitUntil(std::condition_variable& condition, const std::chrono::time_point<Clock, Duration>& deadline,
                   Predicate ready) KESTRIN_NO_THREAD_SAFETY_ANALYSIS {
        return waitWith([&](std::unique_lock<std::mutex>& native) {
            return condition.wait_until(native, deadline, heldWhile(ready));
        });
    }

private:
    // Runs `waiting` with the held std::mutex as the std::unique_lock a
    // condition variable takes, the holding thread forgotten while the wait
    // has the mutex released; the mutex is held again afterwards.
    template <class Waiting>
    bool waitWith(Waiting waiting) KESTRIN_NO_THREAD_SAFETY_ANALYSIS {
        std::unique_lock<std::mutex> native(mutex_.mutex_, std::adopt_lock);
        mutex_.markReleased();
        const bool answer = waiting(native);
        native.release();
        mutex_.markHeld();
        return answer;
    }
    // The predicate run as the holding thread: it may assert the mutex held.
    template <class Predicate>
    auto heldWhile(Predicate& ready) {
        return [this, &ready]() KESTRIN_NO_THREAD_SAFETY_ANALYSIS {
            mutex_.markHeld();
            const bool answer = ready();
            mutex_.markReleased();
            return answer;
        };
    }

    Mutex& mutex_;
    bool held_ = true;
};

}  // namespace platform
