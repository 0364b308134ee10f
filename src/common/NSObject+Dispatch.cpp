/*
 * Hands callbacks to the global queues or the main queue and returns at once. The plain forms only
 * choose a queue; the delayed and the two-stage forms first occupy a default-priority worker and
 * then hop to the main queue. Callbacks are moved along each hop.
 */
#include "common/NSObject+Dispatch.h"

#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSThread.h"

namespace Dispatch {

using platform::DispatchPriority;
using platform::DispatchQueue;

void dispatchAsyncBackgroundHigh(std::function<void()> callback) {
    DispatchQueue::global(DispatchPriority::High)->async(std::move(callback));
}

void dispatchAsyncBackgroundDefault(std::function<void()> callback) {
    DispatchQueue::global(DispatchPriority::Default)->async(std::move(callback));
}

void dispatchAsyncBackgroundLow(std::function<void()> callback) {
    DispatchQueue::global(DispatchPriority::Low)->async(std::move(callback));
}

void dispatchAsyncMain(std::function<void()> callback) { DispatchQueue::main()->async(std::move(callback)); }

void dispatchAsyncMainWithDelay(std::function<void()> callback, double delay) {
    // Tested before queuing, so an empty callback doesn't hold a worker for the delay.
    if (!callback) return;
    DispatchQueue::global(DispatchPriority::Default)->async([callback = std::move(callback), delay]() mutable {
        platform::NSThread::sleepForTimeInterval(delay);
        DispatchQueue::main()->async(std::move(callback));
    });
}

void dispatchAsyncBackgroundDefaultMainComletion(std::function<bool()> work,
                                                 std::function<void(bool)> mainComletion) {
    if (!work) return;
    DispatchQueue::global(DispatchPriority::Default)
        ->async([work = std::move(work), mainComletion = std::move(mainComletion)]() mutable {
            const bool flag = work();
            // Without a completion the work has still run; only the hop to the main queue is
            // dropped.
            if (!mainComletion) return;
            // The flag is captured by value because the worker's frame is gone when this runs.
            DispatchQueue::main()->async(
                [mainComletion = std::move(mainComletion), flag] { mainComletion(flag); });
        });
}

}  // namespace Dispatch

void succeedCompletion(const std::function<void(bool)>& completion, bool success) {
    if (completion) completion(success);
}
