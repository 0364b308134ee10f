// A thread still running while the process ends may reach the main queue
// after the static objects are gone (a container watcher telling the app of a
// change, a pool worker handing its answer back). This program ends as the
// app does, then queues work from a handler that runs after the dispatch
// layer's statics would have been destroyed: under the sanitizer a queue or
// run loop torn down at exit is a use after free, and the program fails.
#include <cstdlib>
#include <iostream>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainRunLoop.h"

int main() {
    // Registered before the dispatch layer makes its statics: runs after
    // what they would have destroyed at exit.
    std::atexit([] {
        platform::DispatchQueue::main()->async([] {});
        platform::DispatchQueue::global()->async([] {});
    });
    bool ran = false;
    platform::DispatchQueue::global()->async([] { platform::DispatchQueue::main()->async([] {}); });
    platform::DispatchQueue::main()->async([&ran] { ran = true; });
    platform::MainRunLoop::runUntil([&ran] { return ran; }, 10.0);
    if (!ran) {
        std::cerr << "dispatch_after_exit: the main queue did not run its work\n";
        return 1;
    }
    // Work left pending when the process ends is released, not run.
    platform::DispatchQueue::main()->async([] { std::abort(); });
    return 0;
}
