#include "auth/LoginAttemptRecord.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/NSUserDefaults.h"

namespace kestrin {
namespace {

std::shared_ptr<platform::NSUserDefaults> defaults() { return platform::NSUserDefaults::standardUserDefaults(); }

// Seconds on a clock that never goes back, whatever the device's date is set
// to: the virtual time when the clock is virtual (it only moves forward),
// else the machine's steady clock. Only differences mean anything.
double monotonicNow() {
    if (platform::Clock::isVirtual()) return platform::Clock::now();
    using namespace std::chrono;
    return static_cast<double>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) / 1e6;
}

// The lock-out started in this process: its end on the monotonic clock, and
// the date stored with it (the deadline holds only while that record does).
struct MonotonicLockOut {
    double deadline = 0;
    double storedUntil = 0;
};
std::optional<MonotonicLockOut>& monotonicLockOut() {
    static std::optional<MonotonicLockOut> lockOut;
    return lockOut;
}

}  // namespace

int LoginAttemptRecord::count() {
    const int64_t stored = defaults()->objectForKey(kCountKey).integerOr(0);
    return stored < 0 || stored > 1000 ? 0 : static_cast<int>(stored);
}

void LoginAttemptRecord::setCount(int count) {
    // Most unlocks store 0 over 0: the defaults file is written only on a change.
    if (defaults()->objectForKey(kCountKey).integer() == std::optional<int64_t>(count)) return;
    defaults()->setInteger(count, kCountKey);
    defaults()->synchronize();
}

std::optional<long> LoginAttemptRecord::remainingLockSeconds() {
    const platform::Value stored = defaults()->objectForKey(kLockedUntilKey);
    const platform::Date* until = stored.date();
    if (!until) return std::nullopt;
    double left = 0;
    if (const auto& own = monotonicLockOut(); own && std::abs(own->storedUntil - until->timeIntervalSince1970()) < 1.0) {
        left = own->deadline - monotonicNow();
    } else {
        // Only the date is known after a relaunch: a date set back cannot
        // stretch the lock-out beyond its own length.
        double length = defaults()->objectForKey(kLockLengthKey).realOr(kMaxLockSeconds);
        if (!(length > 0) || length > kMaxLockSeconds) length = kMaxLockSeconds;
        left = std::min(until->timeIntervalSince1970() - platform::Date::now().timeIntervalSince1970(), length);
    }
    if (!(left > 0)) return std::nullopt;
    return static_cast<long>(std::ceil(left));
}

void LoginAttemptRecord::startLockOut(double seconds) {
    seconds = std::clamp(seconds, 0.0, kMaxLockSeconds);
    const platform::Date until = platform::Date::now().dateByAddingTimeInterval(seconds);
    monotonicLockOut() = MonotonicLockOut{monotonicNow() + seconds, until.timeIntervalSince1970()};
    defaults()->setObject(platform::Value(until), kLockedUntilKey);
    defaults()->setObject(platform::Value(seconds), kLockLengthKey);
    defaults()->synchronize();
}

void LoginAttemptRecord::endLockOut() {
    monotonicLockOut().reset();
    defaults()->removeObjectForKey(kLockedUntilKey);
    defaults()->removeObjectForKey(kLockLengthKey);
    defaults()->synchronize();
}

}  // namespace kestrin
