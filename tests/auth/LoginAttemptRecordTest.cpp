#include "auth/LoginAttemptRecord.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

class LoginAttemptRecordTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        platform::Clock::useVirtual(2.0e9);
    }
    void TearDown() override {
        LoginAttemptRecord::endLockOut();
        platform::Clock::useReal();
        TestDevice::TearDown();
    }
};

TEST_F(LoginAttemptRecordTest, ALockOutRunsOutOnTheClockOfItsProcess) {
    EXPECT_EQ(LoginAttemptRecord::remainingLockSeconds(), std::nullopt);
    LoginAttemptRecord::startLockOut(15);
    EXPECT_EQ(LoginAttemptRecord::remainingLockSeconds(), 15);
    platform::Clock::advance(9.5);
    EXPECT_EQ(LoginAttemptRecord::remainingLockSeconds(), 6);
    platform::Clock::advance(5.5);
    EXPECT_EQ(LoginAttemptRecord::remainingLockSeconds(), std::nullopt);
    LoginAttemptRecord::startLockOut(15);
    LoginAttemptRecord::endLockOut();
    EXPECT_EQ(LoginAttemptRecord::remainingLockSeconds(), std::nullopt);
}

// What a relaunch finds: only the stored date is known, and a date set back
// since cannot make the rest longer than the lock-out's own length.
TEST_F(LoginAttemptRecordTest, AfterARelaunchTheRestIsCappedAtTheLockOutsLength) {
    struct Case {
        const char* name;
        double untilFromNow;
        std::optional<double> length;
        std::optional<long> remaining;
    };
    for (const Case& c : {Case{"the date set back by 100 s", 115, 15.0, 15},
                          Case{"the date as it was", 9.2, 15.0, 10},
                          Case{"over", -1, 15.0, std::nullopt},
                          Case{"a record of the older form, without its length", 7200, std::nullopt, 3600},
                          Case{"a length out of bounds", 200, -5.0, 200},
                          Case{"a length beyond an hour", 7200, 1.0e9, 3600}}) {
        SCOPED_TRACE(c.name);
        LoginAttemptRecord::endLockOut();
        auto defaults = platform::NSUserDefaults::standardUserDefaults();
        defaults->setObject(platform::Value(platform::Date::now().dateByAddingTimeInterval(c.untilFromNow)),
                            LoginAttemptRecord::kLockedUntilKey);
        if (c.length) defaults->setObject(platform::Value(*c.length), LoginAttemptRecord::kLockLengthKey);
        EXPECT_EQ(LoginAttemptRecord::remainingLockSeconds(), c.remaining);
    }
}

// A lock-out's length goes to disk with its date: a relaunch that finds the
// date set back since still waits no longer than that length.
TEST_F(LoginAttemptRecordTest, ALockOutsLengthIsStoredForTheNextLaunch) {
    LoginAttemptRecord::startLockOut(15);
    // The relaunch reads the defaults from their file.
    resetDeviceSharedState();
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->objectForKey(LoginAttemptRecord::kLockLengthKey).realOr(0), 15);
    defaults->setObject(platform::Value(platform::Date::now().dateByAddingTimeInterval(115)),
                        LoginAttemptRecord::kLockedUntilKey);
    EXPECT_EQ(LoginAttemptRecord::remainingLockSeconds(), 15);
}

}  // namespace
}  // namespace kestrin::test
