#pragma once

#include <optional>

namespace kestrin {

// What survives a relaunch of the wrong-attempt state of the main lock
// screen: the count of wrong codes since the last success and the moment a
// lock-out ends, both in the standard defaults. A relaunch thus neither resets
// the count nor ends a lock-out early. Within the process the end is kept on
// the monotonic clock, so setting the device's date back does not stretch a
// lock-out; across a relaunch only the date is known, and what is left is
// capped at the lock-out's own length. The auto-destruction removes both with
// the defaults. Main thread.
class LoginAttemptRecord {
public:
    static constexpr const char* kCountKey = "loginWrongAttemptCount";
    static constexpr const char* kLockedUntilKey = "loginLockedUntil";
    static constexpr const char* kLockLengthKey = "loginLockedLength";
    // The longest lock-out a stored length may ask for.
    static constexpr double kMaxLockSeconds = 3600;

    static int count();
    static void setCount(int count);
    // The seconds of the lock-out still to run (rounded up); nothing when none runs.
    static std::optional<long> remainingLockSeconds();
    // A lock-out of `seconds` from now.
    static void startLockOut(double seconds);
    static void endLockOut();
};

}  // namespace kestrin
