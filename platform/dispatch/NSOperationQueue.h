#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/dispatch/DispatchPriority.h"

namespace platform {

class NSOperation;

// A queue of operations run on the worker threads of its priority, started in
// the order they were added, at most `maxConcurrentOperationCount` at a time
// (1 makes it serial). It can be suspended, which holds back operations not yet
// started, and resumed. Operations keep running when the last holder of the
// queue lets it go. Thread-safe.
class NSOperationQueue {
public:
    // No limit of the queue's own: as many as the workers allow.
    static constexpr int kDefaultMaxConcurrentOperationCount = -1;

    NSOperationQueue();
    ~NSOperationQueue();
    NSOperationQueue(const NSOperationQueue&) = delete;
    NSOperationQueue& operator=(const NSOperationQueue&) = delete;

    void setName(const std::string& name);
    std::string name() const;
    // Counts below 1 mean the default (no limit of its own).
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    // The priority of the workers that run the operations started from now on.
    void setQualityOfService(DispatchPriority priority);
    DispatchPriority qualityOfService() const;

    // Adds an operation; it starts when the queue allows. An empty pointer or
    // an operation already added to a queue is ignored.
    void addOperation(const std::shared_ptr<NSOperation>& operation);
    // Adds an operation made of `block`.
    void addOperationWithBlock(std::function<void()> block);

    // While suspended, no further operation starts; running ones go on.
    void setSuspended(bool suspended);
    bool isSuspended() const;

    // Cancels every operation: the waiting ones leave the queue without
    // running (finished and cancelled); the running ones see isCancelled().
    void cancelAllOperations();
    // Blocks until no operation waits or runs. On a suspended queue with
    // waiting operations this waits until it is resumed. Must not be called
    // from an operation of this queue.
    void waitUntilAllOperationsAreFinished();
    // Operations waiting or running.
    int operationCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform
