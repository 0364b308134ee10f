#pragma once

namespace platform {

// Questions and waits about the calling thread.
class NSThread {
public:
    // True on the main thread (see MainRunLoop).
    static bool isMainThread();

    // Blocks the calling thread for `seconds` of Clock time. On the virtual
    // clock it waits until the clock has been advanced far enough, or until the
    // clock is switched back to real time. Zero, negative or NaN returns at once.
    static void sleepForTimeInterval(double seconds);
};

}  // namespace platform
