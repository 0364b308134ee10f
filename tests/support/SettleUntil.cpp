/*
 * Pumps the main queue until a condition holds, moving the virtual clock on when asked and nothing
 * else is due.
 */
#include "tests/support/SettleUntil.h"

#include "platform/dispatch/MainRunLoop.h"
#include "platform/dispatch/Settling.h"
#include "platform/foundation/Clock.h"

namespace kestrin::test {

bool settleUntil(const std::function<bool()>& done, double timeoutSeconds, double clockStep) {
    return platform::pumpMainQueueUntil(
        [&] {
            if (done()) return true;
            // With a step of 0 or on the real clock, only the pump's own waiting applies.
            if (clockStep > 0 && platform::Clock::isVirtual() && platform::Settling::isSettled())
                return platform::MainRunLoop::advanceVirtualClockUntil(clockStep, done);
            return false;
        },
        timeoutSeconds);
}

}  // namespace kestrin::test
