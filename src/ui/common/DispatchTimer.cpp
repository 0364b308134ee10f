/*
 * Builds a repeating run loop timer that passes each firing to the given queue, with one more call
 * queued at the start.
 */
#include "ui/common/DispatchTimer.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSTimer.h"

std::shared_ptr<platform::NSTimer> DispatchTimer(uint64_t intervalNanoseconds, uint64_t /*leewayNanoseconds*/,
                                                 const std::shared_ptr<platform::DispatchQueue>& queue,
                                                 std::function<void()> callback) {
    if (!callback || !queue || intervalNanoseconds == 0) return nullptr;
    auto shared = std::make_shared<std::function<void()>>(std::move(callback));
    // The interval is turned into seconds: 500000000 / 1e9 = 0.5.
    auto timer = platform::NSTimer::scheduledTimerWithTimeInterval(
        double(intervalNanoseconds) / 1e9, true, [queue, shared](platform::NSTimer&) { queue->async(*shared); });
    // The first firing is at the start, as a timer source started now.
    std::weak_ptr<platform::NSTimer> weak = timer;
    // The weak pointer lets this first call be dropped when the timer was released or invalidated
    // before the queue reached it.
    queue->async([weak, shared] {
        if (auto alive = weak.lock(); alive && alive->isValid()) (*shared)();
    });
    return timer;
}
