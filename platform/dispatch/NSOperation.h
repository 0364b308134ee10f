#pragma once

#include <atomic>
#include <functional>

namespace platform {

// One unit of work for an NSOperationQueue. Its block receives the operation,
// so that long work can look at isCancelled() and stop early. Subclasses may
// override main() instead of giving a block.
class NSOperation {
public:
    using Block = std::function<void(NSOperation&)>;

    explicit NSOperation(Block block);
    virtual ~NSOperation() = default;
    NSOperation(const NSOperation&) = delete;
    NSOperation& operator=(const NSOperation&) = delete;

    // Asks the operation to stop: one not yet started never runs; a running
    // one sees isCancelled() from now on. Callable from any thread.
    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }
    bool isExecuting() const { return executing_.load(); }
    bool isFinished() const { return finished_.load(); }

    // Runs main() on the calling thread unless cancelled, then marks the
    // operation finished. Only the first call does anything. The queue calls it.
    void start();

protected:
    NSOperation() = default;
    // The work; by default the block.
    virtual void main();

private:
    friend class NSOperationQueue;
    Block block_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> executing_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> enqueued_{false};  // an operation belongs to one queue, once
};

}  // namespace platform
