#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class DispatchQueue;
class NSTimer;
}  // namespace platform

// A repeating timer whose callback runs on `queue`: once at once, then every
// `intervalNanoseconds` (the leeway is accepted and not needed: the run loop
// fires on time). The timer runs on the main run loop until it is
// invalidated, and holds the callback until then. Answers null for an empty
// callback, no queue or an interval that is not positive.
std::shared_ptr<platform::NSTimer> DispatchTimer(uint64_t intervalNanoseconds, uint64_t leewayNanoseconds,
                                                 const std::shared_ptr<platform::DispatchQueue>& queue,
                                                 std::function<void()> callback);
