#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class NSTimer;

// The main queue and the main run loop: a first-in, first-out queue of work and
// the scheduled timers, both run on the main thread only. The main thread is
// the thread that runs the loop first (the app's entry point) or that a test
// names main. Timers fall due by Clock::now(), so with the virtual clock they
// fire when the time is advanced by hand.
class MainRunLoop {
public:
    using Work = std::function<void()>;

    // Makes the calling thread the main thread (tests name their own thread).
    static void makeCurrentThreadMain();
    // True on the main thread; false everywhere, before any thread is main.
    static bool isMainThread();
    // The same, except that when no thread is main yet the calling thread
    // becomes it (as with run()): the thread that first drains or checks the
    // main queue is main.
    static bool isOrBecomesMainThread();

    // Queues `work` on the main queue from any thread. It runs on the main
    // thread after everything queued before it, never inside this call.
    static void enqueue(Work work);

    // Runs the main queue and the timers until stop() is called. The calling
    // thread must be the main thread, or becomes it when none is named yet.
    static void run();
    // Makes run() return after the item it is running; callable from any thread.
    // A stop requested while run() is not running ends the next run() at once.
    static void stop();

    // Runs main-queue work and due timers until `done` answers true or
    // `timeoutSeconds` of real time have passed; answers the last `done`.
    // Same thread rule as run(); `done` is checked after every item.
    static bool runUntil(const std::function<bool()>& done, double timeoutSeconds);

    // For tests on the virtual clock, on the main thread: moves the clock
    // forward timer by timer, so that every timer falling due within `seconds`
    // fires at its own instant and in order (a repeating timer once per
    // interval), running the main queue at each step. On the real clock it
    // only runs what is due.
    static void advanceVirtualClock(double seconds);
    // The same, looking at `done` after every item it runs, and once more at
    // the end when it never held: stops at the first item after which `done`
    // answers true (the clock stays where that item ran, the rest waits for
    // later) and never calls it again. Answers `done`'s last answer.
    static bool advanceVirtualClockUntil(double seconds, const std::function<bool()>& done);

    // The seconds until the earliest timer that fires once (a short delay the
    // app set, not a repeating tick) falls due by the clock; none when no such
    // timer is scheduled. Callable from any thread.
    static std::optional<double> secondsUntilNextOneShotTimer();

    // For tests: drops the queued work, invalidates every timer and clears a
    // pending stop, so one test leaves nothing behind for the next.
    static void reset();

    // Used by NSTimer: starts and ends a timer's schedule. Thread-safe.
    static void addTimer(const std::shared_ptr<NSTimer>& timer);
    static void removeTimer(const NSTimer* timer);
};

// Pumps the main queue until `done` holds, at most `timeoutSeconds` of real
// time; answers whether it holds. For tests, whose thread acts as main.
bool pumpMainQueueUntil(const std::function<bool()>& done, double timeoutSeconds);

}  // namespace platform
