#pragma once

#include <functional>

namespace kestrin::test {

// Generous bound for a wait on the main queue: long enough for a loaded CI
// machine, short enough that a hang fails the test rather than the run.
inline constexpr double kPumpTimeoutSeconds = 20.0;

// The one wait of a test for work to land: runs the main queue and its due
// timers on the calling thread (main) until `done` holds, checking it after
// every item and every few milliseconds, at most `timeoutSeconds` of real
// time; answers whether it holds. Work on other threads (workers, servers) is
// awaited through what it changes, never by sleeping.
// With a `clockStep`, on the virtual clock, each time nothing else is due
// (see platform::Settling) the clock moves on by that many seconds, so that
// delays of the app run out in order with the work they wait for; `done` is
// still checked after every item the clock's move runs, and the move stops
// there once it holds.
bool settleUntil(const std::function<bool()>& done, double timeoutSeconds = kPumpTimeoutSeconds,
                 double clockStep = 0);

}  // namespace kestrin::test
