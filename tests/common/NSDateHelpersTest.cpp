/*
 * Checks how dates are written as text and read back, in a fixed local zone. The fixture sets TZ
 * for the whole process and restores it afterwards, so the expected texts and seconds do not
 * depend on the machine. Texts without an offset are read as local time, which puts midnight in
 * winter at 05:00 UTC.
 */
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/NSDate+Formatter.h"
#include "common/NSDate+Utilities.h"
#include "platform/foundation/Date.h"

namespace {

using platform::Date;

// 2017-03-04 15:06:07 UTC: 10:06:07 in New York (winter time).
const Date kSample = Date::fromTimeIntervalSince1970(1488639967);

// Every test runs in New York time, written as a POSIX rule so that no zone
// database is needed; the previous TZ is put back afterwards.
class NSDateHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string because the setenv below may invalidate the pointer. An empty
        // optional records that TZ was not set at all, which TearDown restores with unsetenv.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        // Makes the C library take up the changed TZ.
        tzset();
    }
    void TearDown() override {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

// A missing date becomes a value that no expectation uses, so the check fails without
// dereferencing an empty optional.
double seconds(const std::optional<Date>& date) { return date ? date->timeIntervalSince1970() : -1e18; }

TEST_F(NSDateHelpersTest, TextsInTheLocalZone) {
    EXPECT_EQ(Formatter::universalDateString(kSample), "2017-03-04T10:06:07");
    EXPECT_EQ(Formatter::monthYearDateString(kSample), "03/2017");
    EXPECT_EQ(Formatter::dayMonthYearDateString(kSample), "3/4/17");
    EXPECT_EQ(Formatter::dayMonthYearHourDateString(kSample), "3/4/17, 10:06 AM");
    EXPECT_EQ(Utilities::timeString(kSample), "10:06 AM");
    EXPECT_EQ(Utilities::longTimeString(kSample), "10:06:07 AM");
    EXPECT_EQ(Utilities::longFormatDayOnly(kSample), "Saturday, March 4, 2017");
    EXPECT_EQ(Utilities::longFormatDescription(kSample), "Saturday, March 4, 2017 at 10:06 AM");
}

TEST_F(NSDateHelpersTest, ReadingBack) {
    EXPECT_EQ(seconds(Formatter::dateWithUniversalString("2017-03-04T10:06:07")), 1488639967.0);
    EXPECT_EQ(seconds(Formatter::dateWithMonthYearString("03/2017")), 1488344400.0);     // March 1, 00:00 EST
    EXPECT_EQ(seconds(Formatter::dateWithDayMonthYearString("3/4/17")), 1488603600.0);   // March 4, 00:00 EST
    // A time without a date falls on January 1, 1970 in local time: 10:06 is 36360 seconds, plus
    // five hours to UTC makes 54360.
    EXPECT_EQ(seconds(Utilities::parseTimeString("10:06 AM")), 10 * 3600 + 6 * 60 + 5 * 3600);
    EXPECT_FALSE(Formatter::dateWithUniversalString("2017-03-04").has_value());
    EXPECT_FALSE(Formatter::dateWithMonthYearString("13/2017").has_value());
    EXPECT_FALSE(Utilities::parseTimeString("25:00").has_value());

    // In summer the offset is four hours. Reading back with the winter offset would land 3600
    // seconds off.
    const Date summer = Date::fromTimeIntervalSince1970(1498910400);  // 08:00 EDT
    EXPECT_EQ(seconds(Formatter::dateWithUniversalString(Formatter::universalDateString(summer))),
              summer.timeIntervalSince1970());
}

TEST_F(NSDateHelpersTest, ParseDateStringTriesEachForm) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"2017-03-04T10:06:07", 1488639967.0},  // the stored form, as local time
        {"3/4/17", 1488603600.0},               // short date
        {"03/2017", 1488344400.0},              // month and year (not a day 2017)
        {"12/31/16", 1483160400.0},
        {"yesterday", std::nullopt},
        {"2017-03-04", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Date> date = Formatter::parseDateString(c.text);
        // Stops the test on a mismatch, so *c.expected below is read only when it holds a value.
        ASSERT_EQ(date.has_value(), c.expected.has_value()) << c.text;
        if (date) {
            EXPECT_EQ(date->timeIntervalSince1970(), *c.expected) << c.text;
        }
    }
}

}  // namespace
