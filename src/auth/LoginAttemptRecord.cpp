#include "auth/LoginAttemptRecord.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Date.h"
#include "platform/foundation/NSUserDefaults.h"

namespace kestrin {
namespace {

std::shared_ptr<platform::NSUserDefaults> defaults() { return platform::NSUserDefaults::standardUserDefaults(); }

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
    const double left = until->timeIntervalSince1970() - platform::Date::now().timeIntervalSince1970();
    if (left <= 0) return std::nullopt;
    // A clock set back cannot stretch the lock-out beyond one full period.
    return static_cast<long>(std::ceil(std::min(left, 3600.0)));
}

void LoginAttemptRecord::startLockOut(double seconds) {
    defaults()->setObject(platform::Value(platform::Date::now().dateByAddingTimeInterval(seconds)), kLockedUntilKey);
    defaults()->synchronize();
}

void LoginAttemptRecord::endLockOut() {
    defaults()->removeObjectForKey(kLockedUntilKey);
    defaults()->synchronize();
}

}  // namespace kestrin
