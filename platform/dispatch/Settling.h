#pragma once

#include <string>

namespace platform {

// Whether the process has anything left to do now: background work queued or
// running (BackgroundWork), outside work in flight (PendingWork), work on the
// main queue or a timer that is due. Work waiting for a later instant (a timer,
// a sleep on the virtual clock) or for an outside event is not due.
class Settling {
public:
    // True when nothing is due. Callable from any thread.
    static bool isSettled();
    // What is still due, "global-default (1), network transfers (1), main queue";
    // empty when settled.
    static std::string describeDue();
    // On the main thread: runs the main queue and the due timers until nothing
    // is due, at most `timeoutSeconds` of real time. Answers false, with what
    // is still due in `due` when given, when the bound passed first.
    [[nodiscard]] static bool settle(double timeoutSeconds, std::string* due);

private:
    // True while work waits on the main queue or a timer is due by the clock
    // (on the virtual clock, without moving it). Defined with the main run loop.
    static bool mainQueueHasDueWork();
};

}  // namespace platform
