#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace zm {

// The delay in whole nanoseconds, cut toward zero (1.9e-9 s gives 1 ns);
// nullopt for a delay that is not a finite, non-negative number of seconds or
// whose nanoseconds do not fit a signed 64-bit integer.
std::optional<int64_t> dispatchDelayNanoseconds(double delaySeconds);

// Runs `closure` once on the main queue after the delay, never inside this
// call (also for a delay of 0). Callable from any thread; there is no way to
// cancel. A delay that dispatchDelayNanoseconds refuses is not scheduled: the
// call logs it and answers false. An empty closure is ignored (false).
bool dispatchMainAfter(double delaySeconds, std::function<void()> closure);

}  // namespace zm
