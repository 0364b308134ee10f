#pragma once

#include <atomic>
#include <functional>

#include "platform/foundation/Mutex.h"

namespace platform {

// Once-only initialisation, for the shared instances: the first perform() runs
// its work; callers that arrive meanwhile wait until it has ended; later calls
// do nothing. Unlike a plain once flag it can be reset, so tests can make a
// shared instance afresh.
class DispatchOnce {
public:
    DispatchOnce() = default;
    DispatchOnce(const DispatchOnce&) = delete;
    DispatchOnce& operator=(const DispatchOnce&) = delete;

    // Runs `work` unless it already ran since construction or the last reset.
    // `work` must not call perform() on the same object (it would wait forever).
    void perform(const std::function<void()>& work);
    bool hasRun() const { return done_.load(std::memory_order_acquire); }
    // Lets the next perform() run again. For tests.
    void reset();

private:
    // Held while the work runs, so that a second perform() waits for it; guards no member.
    Mutex mutex_;
    std::atomic<bool> done_{false};
};

}  // namespace platform
