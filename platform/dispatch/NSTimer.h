#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/foundation/Date.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

// A timer on the main run loop. It fires on the main thread once its fire date
// (by Clock::now()) is reached: once, or every interval until invalidated. A
// scheduled timer holds its block, and what the block holds, until it is
// invalidated or, when not repeating, until it has fired.
class NSTimer {
public:
    using Block = std::function<void(NSTimer&)>;

    // Schedules a timer whose first fire is `interval` seconds from now. A
    // repeating timer's interval is at least 0.1 ms; a negative one-shot
    // interval counts as 0, which still fires later, never inside the call.
    // Callable from any thread; an empty block gives an already invalid timer.
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double interval, bool repeats,
                                                                   Block block);

    // Stops the timer for good and releases its block; safe from within the
    // block itself and from any thread. A second call does nothing.
    void invalidate();
    bool isValid() const;

    // When the timer fires next (for a fired one-shot timer: when it fired).
    Date fireDate() const;
    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }

    struct Key {
    private:
        friend class NSTimer;
        Key() = default;
    };
    NSTimer(Key, double interval, bool repeats, double fireDate, Block block);
    NSTimer(const NSTimer&) = delete;
    NSTimer& operator=(const NSTimer&) = delete;

private:
    friend struct NSTimerAccess;
    // Runs the block on the main thread; a one-shot timer then invalidates itself.
    void fireFromRunLoop();

    const double interval_;
    const bool repeats_;
    std::atomic<double> fireDate_;
    mutable Mutex mutex_;
    Block block_ KESTRIN_GUARDED_BY(mutex_);
    bool valid_ KESTRIN_GUARDED_BY(mutex_) = true;
};

}  // namespace platform
