#pragma once

#include <functional>

// Moving work between the main thread and the worker threads. Callbacks given
// to the background operations run on worker threads and must not touch the
// screens or the stores' contexts; they hand results back through the main
// queue. None of these runs its callback inside the call. The callbacks are
// required; an empty one is skipped rather than called.
namespace Dispatch {

// Runs `callback` on the global queue of high priority.
void dispatchAsyncBackgroundHigh(std::function<void()> callback);
// Runs `callback` on the global queue of default priority.
void dispatchAsyncBackgroundDefault(std::function<void()> callback);
// Runs `callback` on the global queue of low priority (bulk, deferrable work).
void dispatchAsyncBackgroundLow(std::function<void()> callback);
// Runs `callback` on the main queue, after the work already queued there.
void dispatchAsyncMain(std::function<void()> callback);
// A default-priority worker sleeps for `delay` seconds, then queues `callback`
// on the main queue. The worker is held for the whole delay.
void dispatchAsyncMainWithDelay(std::function<void()> callback, double delay);
// Runs `work` on the global queue of default priority, then queues
// `mainComletion` on the main queue with exactly the flag `work` returned.
void dispatchAsyncBackgroundDefaultMainComletion(std::function<bool()> work,
                                                 std::function<void(bool)> mainComletion);

}  // namespace Dispatch

// Ends an asynchronous operation: calls `completion` with `success` when there
// is a completion, and does nothing otherwise, so callers may pass none.
void succeedCompletion(const std::function<void(bool)>& completion, bool success);
