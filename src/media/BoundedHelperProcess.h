#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// Runs a helper program of the app on outside input (a document's drawing)
// in a process of its own that is killed when it runs past a time bound or
// when its memory grows past a memory bound, so that such work can neither
// stall nor exhaust the app. The program is started with posix_spawn (no
// copy of this process's threads, locks or heap), given nothing but a socket
// as its standard input and output (every other descriptor closed; standard
// error inherited for its diagnostics), fed the input, and its output is
// collected up to a given length.
//
// The memory bound is measured from outside (the helper's resident anonymous
// memory, polled while it runs) and so holds in sanitizer builds too; other
// builds also cap its address space, a backstop for a sudden allocation
// between two polls. Its CPU time is capped too, and it never dumps core.
// The helper is always reaped and every descriptor closed before run()
// answers, on every path. Safe on any thread, several at once.
class BoundedHelperProcess {
public:
    struct Limits {
        // Wall-clock time from the start to the helper's exit.
        std::chrono::milliseconds time{5000};
        // The helper's resident anonymous memory (heap, stacks).
        std::size_t memoryBytes = std::size_t(256) * 1024 * 1024;
    };
    enum class Outcome {
        Finished,    // exited with status 0, its output within the length allowed
        Failed,      // exited with another status, or died of a signal (a crash)
        TimedOut,    // killed at the time bound
        OverMemory,  // killed at the memory bound
        TooLong,     // killed for writing more than the length allowed
        NotStarted,  // no such program, or no process could be made
    };
    struct Result {
        Outcome outcome = Outcome::NotStarted;
        // The exit status for Finished and Failed exits, else -1.
        int exitStatus = -1;
        std::vector<std::uint8_t> output;
        std::chrono::milliseconds elapsed{0};
        // The largest resident anonymous memory of the helper seen.
        std::size_t peakMemoryBytes = 0;
        // A sentence for the log: how the helper ended.
        std::string reason() const;
    };

    // Runs `program` (an absolute path, never searched for) with no
    // arguments, feeds it `input` and ends its input, and waits until it
    // exits or is killed at a bound.
    static Result run(const std::filesystem::path& program, std::span<const std::uint8_t> input,
                      std::size_t maxOutput, const Limits& limits);
};
