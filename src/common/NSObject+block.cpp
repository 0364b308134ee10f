#include "common/NSObject+block.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/dispatch/DispatchQueue.h"

namespace block {
namespace {

// The delay as whole nanoseconds, cut toward zero, then back to seconds.
double wholeNanoseconds(double delay) {
    if (!(delay > 0)) return 0;
    constexpr double kLongest = static_cast<double>(std::numeric_limits<int64_t>::max()) / 1e9;
    if (delay >= kLongest) return kLongest;
    return static_cast<double>(static_cast<int64_t>(delay * 1e9)) / 1e9;
}

}  // namespace

CancelHandle performBlockZM(std::function<void()> callback, double delay) {
    if (!callback) return [](bool) {};
    // Read and written on the main thread only, by the scheduled run and by
    // callers of the handle there.
    auto cancelled = std::make_shared<bool>(false);
    CancelHandle handle = [cancelled, callback = std::move(callback)](bool cancel) {
        if (cancel)
            *cancelled = true;
        else if (!*cancelled)
            callback();
    };
    platform::DispatchQueue::main()->after(wholeNanoseconds(delay), [handle] { handle(false); });
    return handle;
}

void performBlockZMOnMainThread(std::function<void()> callback) {
    platform::DispatchQueue::main()->async(std::move(callback));
}

}  // namespace block
