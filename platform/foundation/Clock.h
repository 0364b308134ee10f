#pragma once

#include <functional>

namespace platform {

// The time source of the whole process. Real by default; tests switch it to a
// virtual clock that only moves when advanced by hand, so that dates, timers
// and delayed work can be tested without waiting.
class Clock {
public:
    // Seconds since 1970-01-01 UTC: the real time, or the virtual time when virtual.
    static double now();
    static bool isVirtual();

    // Starts the virtual clock at the given instant (seconds since 1970).
    static void useVirtual(double startSeconds = 1.0e9);
    // Back to real time.
    static void useReal();
    // Moves the virtual clock forward; a no-op on the real clock. Every listener
    // is called after the move, on the calling thread.
    static void advance(double seconds);

    // Listeners are told when the virtual clock moves (the run loop uses this
    // to fire timers that have become due). Answers a token for removal.
    static int addAdvanceListener(std::function<void()> listener);
    static void removeAdvanceListener(int token);
};

}  // namespace platform
