#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// Delayed runs on the main queue that the caller can cancel or bring forward.
namespace block {

// The handle of a delayed run, to be called on the main thread. With true it
// cancels the run for good (after the run it changes nothing). With false it
// runs the callback at once unless cancelled; the scheduled run still follows.
using CancelHandle = std::function<void(bool cancel)>;

// Runs `callback` on the main queue `delay` seconds from now (cut to whole
// nanoseconds; 0 or less still runs later, never inside the call). The
// scheduled run holds no thread, and holds the callback until it has run.
CancelHandle performBlockZM(std::function<void()> callback, double delay);

// The same with a receiver: `callback` gets `receiver`, which the scheduled
// run (and the handle) keeps alive until it has run.
template <typename T>
CancelHandle performBlockZM(std::shared_ptr<T> receiver,
                            std::type_identity_t<std::function<void(const std::shared_ptr<T>&)>> callback,
                            double delay) {
    if (!callback) return [](bool) {};
    return performBlockZM([receiver = std::move(receiver), callback = std::move(callback)] { callback(receiver); },
                          delay);
}

// Queues `callback` on the main queue at once; it runs after the work already there.
void performBlockZMOnMainThread(std::function<void()> callback);

}  // namespace block
