#pragma once

namespace platform {

// Counts work in flight off the main thread whose result comes back to the
// main queue (network transfers), so that a scripted run or a test can wait
// until it has landed. Each begin is matched by one end, after the result has
// been handled on the main queue. Callable from any thread.
class PendingWork {
public:
    static void begin();
    static void end();
    static int count();
};

}  // namespace platform
