#include "ZMExtensions/DispatchMainAfter.h"

#include <cmath>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/log/DDLog.h"

namespace zm {

std::optional<int64_t> dispatchDelayNanoseconds(double delaySeconds) {
    if (!std::isfinite(delaySeconds) || delaySeconds < 0) return std::nullopt;
    const double nanoseconds = std::trunc(delaySeconds * 1e9);
    // 2^63 is the first value that no longer fits; every double below it does.
    if (!(nanoseconds < 0x1p63)) return std::nullopt;
    return static_cast<int64_t>(nanoseconds);
}

bool dispatchMainAfter(double delaySeconds, std::function<void()> closure) {
    if (!closure) return false;
    const auto nanoseconds = dispatchDelayNanoseconds(delaySeconds);
    if (!nanoseconds) {
        // An undefined deadline is worse than no run at all: the caller's bug shows in the log.
        DDLogError("dispatchMainAfter: refused the delay {} s (not a finite, non-negative number of seconds "
                   "that fits the dispatch clock)",
                   delaySeconds);
        return false;
    }
    platform::DispatchQueue::main()->after(static_cast<double>(*nanoseconds) / 1e9, std::move(closure));
    return true;
}

}  // namespace zm
