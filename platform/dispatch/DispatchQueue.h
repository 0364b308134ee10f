#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/dispatch/DispatchPriority.h"

namespace platform {

// A queue that runs work asynchronously: the main queue (serial, on the main
// thread), a global queue of one priority (concurrent, on the worker threads)
// or a serial queue of its own (one item at a time, in order, on the workers).
// Every operation is callable from any thread.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    using Work = std::function<void()>;
    enum class Kind { Main, Global, Serial };

    // The main queue.
    static std::shared_ptr<DispatchQueue> main();
    // The shared concurrent queue of a priority.
    static std::shared_ptr<DispatchQueue> global(DispatchPriority priority = DispatchPriority::Default);
    // A new serial queue named `label` (such as "SearchManagerQueue"), whose
    // items run on the workers of `priority`. Work already queued runs even
    // when the last holder of the queue lets it go.
    static std::shared_ptr<DispatchQueue> serial(std::string label,
                                                 DispatchPriority priority = DispatchPriority::Default);

    // Queues `work`; it never runs inside this call. Empty work is ignored.
    void async(Work work);
    // Queues `work` once `delaySeconds` have passed on Clock (0 when negative);
    // the queue is held until then. The wait is a timer of the main run loop,
    // so it holds no thread but needs the main queue to be running (or
    // pumped, in tests).
    void after(double delaySeconds, Work work);

    Kind kind() const { return kind_; }
    const std::string& label() const { return label_; }

    struct SerialState;
    struct Key {
    private:
        friend class DispatchQueue;
        Key() = default;
    };
    DispatchQueue(Key, Kind kind, std::string label, DispatchPriority priority);
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

private:
    const Kind kind_;
    const std::string label_;
    const DispatchPriority priority_;
    std::shared_ptr<SerialState> serial_;
};

}  // namespace platform
