#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

// Runs work on outside input (a hostile document's drawing) in a forked copy
// of this process that is killed when it runs past a time bound or when its
// resident memory grows past a memory bound, so that such work can neither
// stall nor exhaust the app. The child hands its results back through memory
// shared with it (SharedMemoryBuffer); the caller only learns how it ended.
//
// The memory bound is measured from outside (the child's resident anonymous
// memory, polled while it runs) and so holds in sanitizer builds too; other builds
// also cap the child's address space, which stops a sudden allocation between
// two polls. The child has only the calling thread: the work must not wait
// for a lock that another thread of the parent may hold, and a child stuck
// on one is ended by the time bound like any other. Safe on any thread.
class BoundedChildProcess {
public:
    struct Limits {
        std::chrono::milliseconds time{5000};
        // Growth of the child's resident anonymous memory (heap, stacks) over
        // what it had at the fork; shared memory and library code do not count.
        std::size_t memoryBytes = std::size_t(256) * 1024 * 1024;
    };
    enum class Outcome {
        Finished,    // the work answered true
        Failed,      // the work answered false, or the child died (a crash)
        TimedOut,    // killed at the time bound
        OverMemory,  // killed at the memory bound
        NotStarted,  // no child could be made
    };
    struct Result {
        Outcome outcome = Outcome::NotStarted;
        std::chrono::milliseconds elapsed{0};
        // The largest growth of the child's resident anonymous memory seen.
        std::size_t peakMemoryBytes = 0;
        // A sentence for the log: how the child ended.
        std::string reason() const;
    };

    // Runs `work` in a child process and waits until it ends or is killed at
    // a bound. The child ends right after `work` (no exit handlers run), so
    // only what it writes into shared memory outlives it.
    static Result run(const std::function<bool()>& work, const Limits& limits);
};
