#include "common/TimeWatcher.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"

namespace {

using platform::Clock;

class TimeWatcherTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::useVirtual(1.0e9); }
    void TearDown() override { Clock::useReal(); }
};

TEST_F(TimeWatcherTest, SharedWatcherIsNone) { EXPECT_EQ(TimeWatcher::timeWatcherInContext("iCloud update"), nullptr); }

TEST_F(TimeWatcherTest, LogsTimeSinceStartAndSinceLastStep) {
    TimeWatcher watcher("update item");
    EXPECT_EQ(watcher.context(), "update item");
    EXPECT_EQ(watcher.startTime(), watcher.lastLogTime());
    EXPECT_DOUBLE_EQ(watcher.startTime().timeIntervalSince1970(), 1.0e9);

    Clock::advance(1.5);
    testing::internal::CaptureStderr();
    watcher.logTimeSinceLastLogWithStep("decrypt");
    Clock::advance(0.25);
    watcher.logTimeSinceLastLogWithStep("write");
    const std::string out = testing::internal::GetCapturedStderr();

    EXPECT_EQ(out,
              "update item: decrypt: 1.500000-1.500000\n"
              "update item: write: 1.750000-0.250000\n");
    EXPECT_DOUBLE_EQ(watcher.lastLogTime().timeIntervalSince1970(), 1.0e9 + 1.75);
    EXPECT_DOUBLE_EQ(watcher.startTime().timeIntervalSince1970(), 1.0e9);
}

}  // namespace
