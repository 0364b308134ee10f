#include "platform/dispatch/DispatchQueue.h"

#include <deque>
#include <mutex>
#include <utility>

#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/dispatch/ProcessLifetime.h"
#include "platform/dispatch/ThreadPool.h"

namespace platform {

// The items of a serial queue. At most one drain task is on the pool at a
// time, which is what keeps the items in order and one at a time. The task
// holds this state, so queued work outlives the queue object.
struct DispatchQueue::SerialState {
    std::mutex mutex;
    std::deque<Work> items;
    bool draining = false;

    static void drain(const std::shared_ptr<SerialState>& self) {
        for (;;) {
            Work work;
            {
                std::lock_guard lock(self->mutex);
                if (self->items.empty()) {
                    self->draining = false;
                    return;
                }
                work = std::move(self->items.front());
                self->items.pop_front();
            }
            work();
        }
    }
};

DispatchQueue::DispatchQueue(Key, Kind kind, std::string label, DispatchPriority priority)
    : kind_(kind), label_(std::move(label)), priority_(priority) {
    if (kind_ == Kind::Serial) serial_ = std::make_shared<SerialState>();
}

// The process's queues are never destroyed: a thread still running while the
// process ends may still name them.
std::shared_ptr<DispatchQueue> DispatchQueue::main() {
    static ProcessLifetime<std::shared_ptr<DispatchQueue>> queue(
        std::make_shared<DispatchQueue>(Key{}, Kind::Main, "main", DispatchPriority::Default));
    return queue.get();
}

std::shared_ptr<DispatchQueue> DispatchQueue::global(DispatchPriority priority) {
    static ProcessLifetime<std::shared_ptr<DispatchQueue>> high(
        std::make_shared<DispatchQueue>(Key{}, Kind::Global, "global-high", DispatchPriority::High));
    static ProcessLifetime<std::shared_ptr<DispatchQueue>> normal(
        std::make_shared<DispatchQueue>(Key{}, Kind::Global, "global-default", DispatchPriority::Default));
    static ProcessLifetime<std::shared_ptr<DispatchQueue>> low(
        std::make_shared<DispatchQueue>(Key{}, Kind::Global, "global-low", DispatchPriority::Low));
    switch (priority) {
        case DispatchPriority::High: return high.get();
        case DispatchPriority::Low: return low.get();
        case DispatchPriority::Default: break;
    }
    return normal.get();
}

std::shared_ptr<DispatchQueue> DispatchQueue::serial(std::string label, DispatchPriority priority) {
    return std::make_shared<DispatchQueue>(Key{}, Kind::Serial, std::move(label), priority);
}

void DispatchQueue::async(Work work) {
    if (!work) return;
    switch (kind_) {
        case Kind::Main:
            MainRunLoop::enqueue(std::move(work));
            return;
        case Kind::Global:
            ThreadPool::forPriority(priority_).submit(BackgroundWork::track(label_, std::move(work)));
            return;
        case Kind::Serial: {
            bool startDrain = false;
            {
                std::lock_guard lock(serial_->mutex);
                serial_->items.push_back(std::move(work));
                startDrain = !std::exchange(serial_->draining, true);
            }
            // The drain counts as busy until the queue is empty: items added
            // meanwhile are covered by it.
            if (startDrain)
                ThreadPool::forPriority(priority_).submit(
                    BackgroundWork::track(label_, [state = serial_] { SerialState::drain(state); }));
            return;
        }
    }
}

void DispatchQueue::after(double delaySeconds, Work work) {
    if (!work) return;
    if (kind_ == Kind::Main) {
        // Fired by the main run loop itself: the work runs at its due time, in
        // order with the other timers.
        (void)NSTimer::scheduledTimerWithTimeInterval(delaySeconds, false,
                                                      [work = std::move(work)](NSTimer&) { work(); });
        return;
    }
    (void)NSTimer::scheduledTimerWithTimeInterval(
        delaySeconds, false, [self = shared_from_this(), work = std::move(work)](NSTimer&) mutable { self->async(std::move(work)); });
}

}  // namespace platform
