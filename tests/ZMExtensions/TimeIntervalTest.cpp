/*
 * Checks how an interval in seconds is split into totals and clock components and formatted as
 * text. One table covers ordinary, day-long and negative intervals, and a second test feeds in
 * NaN, infinities and huge values.
 */
#include "ZMExtensions/Double+TimeInterval.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(TimeIntervalTest, SplitsAndFormats) {
    // Totals round down, so -1 s is -1 hours and -1 minutes. Minute and second components wrap
    // into 0 to 59, but the hour component keeps its sign: -49 hours leaves -1 after whole days.
    // That is why negative texts read "0-1:59:59".
    struct Case {
        double interval;
        int64_t hours, hourComponent, minutes, minuteComponent, seconds, secondComponent;
        const char* formatted;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, "00:00:00"},
        {59.9, 0, 0, 0, 0, 59, 59, "00:00:59"},
        {3725, 1, 1, 62, 2, 3725, 5, "01:02:05"},
        {36000, 10, 10, 600, 0, 36000, 0, "10:00:00"},
        {86399, 23, 23, 1439, 59, 86399, 59, "23:59:59"},
        {90000, 25, 1, 1500, 0, 90000, 0, "01:00:00"},  // whole days are dropped
        {-1, -1, -1, -1, 59, -1, 59, "0-1:59:59"},
        {-3600, -1, -1, -60, 0, -3600, 0, "0-1:00:00"},
        {-86400 * 2 - 1, -49, -1, -2881, 59, -172801, 59, "0-1:59:59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zm::hours(c.interval), c.hours) << c.interval;
        EXPECT_EQ(zm::hourComponent(c.interval), c.hourComponent) << c.interval;
        EXPECT_EQ(zm::minutes(c.interval), c.minutes) << c.interval;
        EXPECT_EQ(zm::minuteComponent(c.interval), c.minuteComponent) << c.interval;
        EXPECT_EQ(zm::seconds(c.interval), c.seconds) << c.interval;
        EXPECT_EQ(zm::secondComponent(c.interval), c.secondComponent) << c.interval;
        EXPECT_EQ(zm::getFormattedInterval(c.interval), c.formatted) << c.interval;
    }
}

TEST(TimeIntervalTest, UnrepresentableIntervalsNeverOverflow) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // NaN has no order or integer value, so it is formatted as a zero interval.
    EXPECT_EQ(zm::getFormattedInterval(std::nan("")), "00:00:00");
    for (double t : {inf, -inf, 1e300, -1e300}) {
        // Bounded at +-2^62 s, every total and product stays representable (the
        // sanitizers would stop an overflow); so far out, the divisions by 60 are
        // only as exact as double precision.
        EXPECT_EQ(zm::seconds(t), t > 0 ? int64_t{1} << 62 : -(int64_t{1} << 62)) << t;
        EXPECT_EQ(zm::minutes(t), static_cast<int64_t>(std::floor(std::ldexp(t > 0 ? 1.0 : -1.0, 62) / 60))) << t;
        // Doubles near 2^62 / 60 lie 16 apart, so the quotient becomes 76861433640456464. Sixty
        // times that is 64 short of 2^62, which is why the bound here is wider than 59.
        EXPECT_LT(std::abs(zm::secondComponent(t)), 128) << t;
        EXPECT_FALSE(zm::getFormattedInterval(t).empty());
    }
}

}  // namespace
