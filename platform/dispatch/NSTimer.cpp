#include "platform/dispatch/NSTimer.h"

#include <algorithm>
#include <utility>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MutexLock.h"

namespace platform {
namespace {

// Repeating timers with a zero interval would fire forever without letting
// the main queue run.
constexpr double kMinimumRepeatInterval = 0.0001;

}  // namespace

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, bool repeats,
                                                                 Block block) {
    interval = repeats ? std::max(interval, kMinimumRepeatInterval) : std::max(interval, 0.0);
    const bool valid = static_cast<bool>(block);
    auto timer = std::make_shared<NSTimer>(Key{}, interval, repeats, Clock::now() + interval,
                                           std::move(block));
    if (valid)
        MainRunLoop::addTimer(timer);
    else
        timer->invalidate();
    return timer;
}

NSTimer::NSTimer(Key, double interval, bool repeats, double fireDate, Block block)
    : interval_(interval), repeats_(repeats), fireDate_(fireDate), block_(std::move(block)) {}

void NSTimer::invalidate() {
    Block released;
    {
        MutexLock lock(mutex_);
        if (!valid_) return;
        valid_ = false;
        released = std::move(block_);
        block_ = nullptr;
    }
    MainRunLoop::removeTimer(this);
    // `released` goes here, outside the lock: what it holds may invalidate
    // other timers while being destroyed.
}

bool NSTimer::isValid() const {
    MutexLock lock(mutex_);
    return valid_;
}

Date NSTimer::fireDate() const { return Date::fromTimeIntervalSince1970(fireDate_.load()); }

void NSTimer::fireFromRunLoop() {
    Block block;
    {
        MutexLock lock(mutex_);
        if (!valid_) return;
        // A copy, so that invalidating from inside the block cannot destroy
        // the function that is running.
        block = block_;
    }
    block(*this);
    if (!repeats_) invalidate();
}

}  // namespace platform
