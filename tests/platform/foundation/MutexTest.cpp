/*
 * Checks that Mutex knows which thread holds it, through scoped locks, explicit unlocking and
 * condition waits, and that try_lock() fails while another thread is the holder. In builds without
 * NDEBUG, assertHeld() must end the process when called by a thread that is not the holder.
 */
#include "platform/foundation/Mutex.h"

#include <chrono>
#include <condition_variable>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/MutexLock.h"
#include "platform/foundation/UniqueMutexLock.h"

namespace {

using platform::Mutex;
using platform::MutexLock;
using platform::UniqueMutexLock;

// A flag handed from one thread to another through the lock and a condition
// variable, as the workers in the tree do.
struct Handoff {
    Mutex mutex;
    std::condition_variable changed;
    bool ready KESTRIN_GUARDED_BY(mutex) = false;
};

TEST(MutexTest, TheHolderIsKnownAcrossLockUnlockAndWaits) {
    Handoff handoff;
    std::thread setter([&] {
        {
            MutexLock lock(handoff.mutex);
            handoff.mutex.assertHeld();
            handoff.ready = true;
        }
        handoff.changed.notify_all();
    });
    UniqueMutexLock lock(handoff.mutex);
    // The predicate runs with the mutex held, before and after each sleep; the annotation states
    // this on the lambda itself.
    lock.wait(handoff.changed, [&]() KESTRIN_REQUIRES(handoff.mutex) {
        handoff.mutex.assertHeld();
        return handoff.ready;
    });
    handoff.mutex.assertHeld();
    lock.unlock();
    setter.join();
    lock.lock();
    handoff.mutex.assertHeld();
    EXPECT_TRUE(handoff.ready);
    // A bounded wait whose condition already holds answers true at once.
    EXPECT_TRUE(lock.waitFor(handoff.changed, std::chrono::hours(1),
                             [&]() KESTRIN_REQUIRES(handoff.mutex) { return handoff.ready; }));
    // The deadline has passed by the time it is looked at, so the answer has to come from the
    // condition.
    EXPECT_TRUE(lock.waitUntil(handoff.changed, std::chrono::steady_clock::now(),
                               [&]() KESTRIN_REQUIRES(handoff.mutex) { return handoff.ready; }));
}

TEST(MutexTest, TryLockFailsWhileAnotherThreadHoldsIt) {
    Mutex mutex;
    MutexLock lock(mutex);
    // Starts as true, so the test passes only if the other thread really saw try_lock() fail.
    bool taken = true;
    std::thread([&] {
        if (mutex.try_lock()) {
            mutex.unlock();
            return;
        }
        taken = false;
    }).join();
    EXPECT_FALSE(taken);
}

#ifndef NDEBUG
TEST(MutexDeathTest, AssertingANotHeldMutexAborts) {
    // This style runs the test binary afresh for the child process, which suits a statement that
    // starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Mutex mutex;
    EXPECT_DEATH(mutex.assertHeld(), "does not hold the mutex");
    // The mutex is locked here, but by another thread: being locked is not enough for the
    // assertion.
    EXPECT_DEATH(
        {
            MutexLock lock(mutex);
            std::thread([&] { mutex.assertHeld(); }).join();
        },
        "does not hold the mutex");
}
#endif

}  // namespace
