/*
 * Checks the text NSDateFormatter writes and the instants it reads back, for patterns, for styles
 * and for time zones. Most tests format one fixed instant, kSample, with formatters set to UTC by
 * two helpers, so the machine's own zone has no influence. Tests of local time change TZ for the
 * whole process through LocalZone, which restores it at the end of its scope. The two-digit year
 * test sets the virtual clock instead, because its result depends on the current date.
 */
#include "platform/foundation/NSDateFormatter.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"

namespace {

using platform::Date;
using platform::NSDateFormatter;
using Style = NSDateFormatter::Style;

// 2017-03-04 15:06:07.089 UTC, a Saturday.
const Date kSample = Date::fromTimeIntervalSince1970(1488639967.089);

// Zones written as POSIX rules so that no zone database is needed.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";
// POSIX offsets count westward, so CET-1 is one hour ahead of UTC. Summer time runs from the last
// Sunday in March to the last Sunday in October, ending at 03:00.
constexpr const char* kParis = "CET-1CEST,M3.5.0,M10.5.0/3";

// Sets TZ for one test and puts the previous value back.
class LocalZone {
public:
    explicit LocalZone(const char* zone) {
        // Copied into a string, because the setenv() that follows may invalidate the pointer.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; needed after each change, in the destructor too.
        tzset();
    }
    ~LocalZone() {
        // An unset TZ is not the same as an empty one, so a variable that was missing before is
        // removed again.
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

NSDateFormatter utcFormatter(const std::string& format) {
    NSDateFormatter formatter(format);
    formatter.setTimeZone(NSDateFormatter::TimeZone::utc());
    return formatter;
}

// Sets no pattern, so the two styles alone decide the text.
NSDateFormatter utcStyles(Style date, Style time) {
    NSDateFormatter formatter;
    formatter.setDateStyle(date);
    formatter.setTimeStyle(time);
    formatter.setTimeZone(NSDateFormatter::TimeZone::utc());
    return formatter;
}

struct PatternCase {
    const char* pattern;
    const char* expected;
};

TEST(NSDateFormatterTest, WritesEveryPatternField) {
    // A repeated letter mostly sets the least width, as "yyyyy" gives 02017, but "yy" cuts the
    // year to 17. S counts decimals: .089 gives 0, 08, 089 and then 0890. Two quotes in a row
    // stand for an apostrophe, inside quoted text as well as outside.
    const PatternCase cases[] = {
        {"yyyy'-'MM'-'dd'T'HH':'mm':'ss", "2017-03-04T15:06:07"},
        {"MM/yyyy", "03/2017"},
        {"y", "2017"},
        {"yy", "17"},
        {"yyyyy", "02017"},
        {"M", "3"},
        {"MM", "03"},
        {"MMM", "Mar"},
        {"MMMM", "March"},
        {"d", "4"},
        {"dd", "04"},
        {"H", "15"},
        {"HH", "15"},
        {"h", "3"},
        {"hh", "03"},
        {"m", "6"},
        {"mm", "06"},
        {"s", "7"},
        {"ss", "07"},
        {"S", "0"},
        {"SS", "08"},
        {"SSS", "089"},
        {"SSSS", "0890"},
        {"a", "PM"},
        {"E", "Sat"},
        {"EEE", "Sat"},
        {"EEEE", "Saturday"},
        {"z", "GMT"},
        {"'T'", "T"},
        {"''", "'"},
        {"'it''s' h 'o''clock'", "it's 3 o'clock"},
        {"yyyy-MM-dd", "2017-03-04"},
        {"'y' yyyy", "y 2017"},
        {"", ""},
    };
    for (const PatternCase& c : cases) {
        EXPECT_EQ(utcFormatter(c.pattern).stringFromDate(kSample), c.expected) << c.pattern;
    }
}

TEST(NSDateFormatterTest, TwelveHourClockAroundMidnightAndNoon) {
    // The hours 0 and 12 are both written as 12: 30 minutes after midnight is 12:30 AM, and noon
    // is 12:00 PM.
    const NSDateFormatter formatter = utcFormatter("h:mm a");
    EXPECT_EQ(formatter.stringFromDate(Date::fromTimeIntervalSince1970(30 * 60)), "12:30 AM");
    EXPECT_EQ(formatter.stringFromDate(Date::fromTimeIntervalSince1970(12 * 3600)), "12:00 PM");
    EXPECT_EQ(formatter.stringFromDate(Date::fromTimeIntervalSince1970(23 * 3600 + 59 * 60)), "11:59 PM");
}

TEST(NSDateFormatterTest, FractionsAreCutNotRounded) {
    const NSDateFormatter formatter = utcFormatter("ss.SSS");
    // Rounding to milliseconds would give 02.000 and so move the time into the next second.
    EXPECT_EQ(formatter.stringFromDate(Date::fromTimeIntervalSince1970(1.9999)), "01.999");
    // 1.123 has no exact binary form, yet the cut must give 123 and not 122.
    EXPECT_EQ(formatter.stringFromDate(Date::fromTimeIntervalSince1970(1.123)), "01.123");
    // Before 1970 the second still counts up to the instant.
    EXPECT_EQ(formatter.stringFromDate(Date::fromTimeIntervalSince1970(-0.25)), "59.750");
}

TEST(NSDateFormatterTest, StylesOfTheEnglishLocale) {
    struct Case {
        Style date;
        Style time;
        const char* expected;
    };
    // The date style picks the joining text: a comma after Short and Medium, "at" after Long and
    // Full. With both styles None the text is empty.
    const Case cases[] = {
        {Style::Short, Style::None, "3/4/17"},
        {Style::Medium, Style::None, "Mar 4, 2017"},
        {Style::Long, Style::None, "March 4, 2017"},
        {Style::Full, Style::None, "Saturday, March 4, 2017"},
        {Style::None, Style::Short, "3:06 PM"},
        {Style::None, Style::Medium, "3:06:07 PM"},
        {Style::None, Style::Long, "3:06:07 PM GMT"},
        {Style::Short, Style::Short, "3/4/17, 3:06 PM"},
        {Style::Medium, Style::Medium, "Mar 4, 2017, 3:06:07 PM"},
        {Style::Full, Style::Short, "Saturday, March 4, 2017 at 3:06 PM"},
        {Style::Long, Style::Short, "March 4, 2017 at 3:06 PM"},
        {Style::None, Style::None, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utcStyles(c.date, c.time).stringFromDate(kSample), c.expected) << c.expected;
    }
}

TEST(NSDateFormatterTest, FormatWinsOverStyles) {
    // Both styles are set first, to show that a later pattern replaces them entirely.
    NSDateFormatter formatter = utcStyles(Style::Full, Style::Full);
    formatter.setDateFormat("yyyy");
    EXPECT_EQ(formatter.stringFromDate(kSample), "2017");
}

TEST(NSDateFormatterTest, ReadsBackWhatItWrites) {
    const char* patterns[] = {
        "yyyy'-'MM'-'dd'T'HH':'mm':'ss", "yyyyMMddHHmmss", "EEEE, MMMM d, y 'at' h:mm:ss a",
        "MMM d, y HH:mm:ss.SSS",         "dd.MM.yyyy H:m:s", "h:mm:ss a z yyyy-MM-dd",
    };
    // Patterns without S drop the 89 milliseconds, so they can only read back the whole second.
    const Date whole = Date::fromTimeIntervalSince1970(1488639967);
    for (const char* pattern : patterns) {
        const NSDateFormatter formatter = utcFormatter(pattern);
        const std::string text = formatter.stringFromDate(kSample);
        const std::optional<Date> read = formatter.dateFromString(text);
        ASSERT_TRUE(read.has_value()) << pattern << " -> " << text;
        const bool hasMillis = std::string(pattern).find('S') != std::string::npos;
        // A double of this size is exact to about a quarter of a microsecond, which the tolerance
        // leaves room for.
        EXPECT_NEAR(read->timeIntervalSince1970(), (hasMillis ? kSample : whole).timeIntervalSince1970(), 1e-6)
            << pattern;
    }
}

TEST(NSDateFormatterTest, ParsingNeedsTheWholeTextAndValidFields) {
    // Each text below differs from a valid one in a single respect or is no date at all. Fields
    // out of range must be refused, not carried over into the next month or hour.
    const NSDateFormatter formatter = utcFormatter("yyyy'-'MM'-'dd'T'HH':'mm':'ss");
    const char* rejected[] = {
        "",
        "abc",
        "2017-03-04T15:06",          // too short
        "2017-03-04T15:06:07Z",      // text left over
        " 2017-03-04T15:06:07",      // leading space
        "2017-13-01T00:00:00",       // month 13
        "2017-00-01T00:00:00",       // month 0
        "2017-02-29T00:00:00",       // not a leap year
        "2017-04-31T00:00:00",       // April has 30 days
        "2017-03-04T24:00:00",       // hour 24
        "2017-03-04T15:60:00",       // minute 60
        "2017-03-04T15:06:60",       // second 60
        "2017/03/04T15:06:07",       // wrong separator
        "2017-03-04 15:06:07",       // missing literal T
    };
    for (const char* text : rejected) EXPECT_FALSE(formatter.dateFromString(text).has_value()) << text;

    // The counterpart of the refused 29 February: 2016 is a leap year, and so is 2000, a century
    // divisible by 400.
    ASSERT_TRUE(formatter.dateFromString("2016-02-29T00:00:00").has_value());
    EXPECT_EQ(formatter.dateFromString("2000-02-29T12:00:00")->timeIntervalSince1970(), 951825600.0);
}

TEST(NSDateFormatterTest, AbuttingNumbersTakeTheirOwnWidth) {
    // With no separator between them, yyyy has to stop after four digits and MM after two.
    // "2017034" thus reads as 2017, 03 and 4, while "201703" leaves nothing for the day.
    const NSDateFormatter formatter = utcFormatter("yyyyMMdd");
    ASSERT_TRUE(formatter.dateFromString("20170304").has_value());
    EXPECT_EQ(formatter.dateFromString("20170304")->timeIntervalSince1970(), 1488585600.0);
    EXPECT_EQ(formatter.dateFromString("2017034")->timeIntervalSince1970(), 1488585600.0);  // last field reads on
    EXPECT_FALSE(formatter.dateFromString("201703").has_value());
    EXPECT_FALSE(formatter.dateFromString("20171304").has_value());
    EXPECT_FALSE(formatter.dateFromString("201703045").has_value());
}

TEST(NSDateFormatterTest, MissingFieldsComeFromTheStartOf1970) {
    const std::optional<Date> time = utcStyles(Style::None, Style::Short).dateFromString("3:06 PM");
    ASSERT_TRUE(time.has_value());
    // With no date in the text the day is 1 January 1970, so the result is just the seconds since
    // midnight, 54360.
    EXPECT_EQ(time->timeIntervalSince1970(), 15 * 3600 + 6 * 60);
    const std::optional<Date> month = utcFormatter("MM/yyyy").dateFromString("03/2017");
    ASSERT_TRUE(month.has_value());
    EXPECT_EQ(month->timeIntervalSince1970(), 1488326400.0);  // 2017-03-01
}

TEST(NSDateFormatterTest, ReadsNamesAndHalfDaysInAnyCase) {
    const NSDateFormatter formatter = utcFormatter("EEEE, MMMM d, y h:mm a");
    const std::optional<Date> read = formatter.dateFromString("saturday, MARCH 4, 2017 3:06 pm");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->timeIntervalSince1970(), 1488639960.0);
    // Both read as 1 September 1970, since year and day are missing.
    EXPECT_EQ(utcFormatter("MMM").dateFromString("Sep")->timeIntervalSince1970(),
              utcFormatter("MMMM").dateFromString("September")->timeIntervalSince1970());
    EXPECT_FALSE(formatter.dateFromString("Caturday, March 4, 2017 3:06 PM").has_value());
    EXPECT_FALSE(formatter.dateFromString("Saturday, March 4, 2017 3:06 XM").has_value());
    // The h field runs from 1 to 12, so 13 is refused even with a PM.
    EXPECT_FALSE(formatter.dateFromString("Saturday, March 4, 2017 13:06 PM").has_value());
    // 12 AM is hour 0, which makes this six minutes after midnight.
    EXPECT_EQ(formatter.dateFromString("Saturday, March 4, 2017 12:06 AM")->timeIntervalSince1970(),
              1488585960.0);
}

TEST(NSDateFormatterTest, TwoDigitYearsFallWithin80YearsBeforeAnd20After) {
    // With the present set to March 2017 the window runs from 1937 to 2037. So 36 becomes 2036,
    // while 38 would be 2038, outside the window, and becomes 1938.
    platform::Clock::useVirtual(1488639967);  // in 2017
    const NSDateFormatter formatter = utcStyles(Style::Short, Style::None);
    const NSDateFormatter year = utcFormatter("yyyy");
    auto yearOf = [&](const char* text) {
        const std::optional<Date> date = formatter.dateFromString(text);
        // A text that cannot be read gives "none", so the comparison fails with a message instead
        // of using an empty optional.
        return date ? year.stringFromDate(*date) : std::string("none");
    };
    EXPECT_EQ(yearOf("3/4/17"), "2017");
    EXPECT_EQ(yearOf("3/4/36"), "2036");
    EXPECT_EQ(yearOf("3/4/38"), "1938");
    EXPECT_EQ(yearOf("3/4/99"), "1999");
    EXPECT_EQ(yearOf("3/4/2017"), "2017");  // more than two digits is literal
    // The virtual time is set through a static call and would otherwise stay for later tests. The
    // checks before it use EXPECT, so a mismatch does not skip this line.
    platform::Clock::useReal();
}

TEST(NSDateFormatterTest, LocalZoneFollowsTZWithSummerTime) {
    LocalZone zone(kNewYork);
    // No zone is set on this formatter, so it uses the local one. New York is five hours behind
    // UTC in March and four in July, which turns 15:06 into 10:06 and 12:00 into 08:00.
    const NSDateFormatter formatter("yyyy-MM-dd HH:mm:ss z");
    EXPECT_EQ(formatter.stringFromDate(kSample), "2017-03-04 10:06:07 EST");
    const Date summer = Date::fromTimeIntervalSince1970(1498910400);  // 2017-07-01 12:00 UTC
    EXPECT_EQ(formatter.stringFromDate(summer), "2017-07-01 08:00:00 EDT");

    const NSDateFormatter stored("yyyy'-'MM'-'dd'T'HH':'mm':'ss");
    // Reading has to choose the offset by the date in the text: four hours for July here, five for
    // March in the next check.
    EXPECT_EQ(stored.dateFromString("2017-07-01T08:00:00")->timeIntervalSince1970(), 1498910400.0);
    EXPECT_EQ(stored.dateFromString("2017-03-04T10:06:07")->timeIntervalSince1970(), 1488639967.0);
}

TEST(NSDateFormatterTest, SameTextIsAnotherInstantInAnotherZone) {
    // Made before either zone is set and used in both, so the local zone has to be looked up at
    // each conversion and not kept from construction.
    const NSDateFormatter stored("yyyy'-'MM'-'dd'T'HH':'mm':'ss");
    double newYork = 0;
    double paris = 0;
    {
        LocalZone zone(kNewYork);
        newYork = stored.dateFromString("2017-03-04T12:00:00")->timeIntervalSince1970();
    }
    {
        LocalZone zone(kParis);
        paris = stored.dateFromString("2017-03-04T12:00:00")->timeIntervalSince1970();
        EXPECT_EQ(stored.stringFromDate(Date::fromTimeIntervalSince1970(paris)), "2017-03-04T12:00:00");
    }
    // Noon is 17:00 UTC in New York and 11:00 UTC in Paris, as neither has summer time on this
    // date.
    EXPECT_EQ(newYork - paris, 6 * 3600);
}

TEST(NSDateFormatterTest, LocalInstantOneSecondBefore1970IsValid) {
    // This instant is -1, the same value mktime() returns on failure, so a conversion must not
    // take the number alone as an error.
    LocalZone zone("UTC0");
    const NSDateFormatter stored("yyyy'-'MM'-'dd'T'HH':'mm':'ss");
    const std::optional<Date> read = stored.dateFromString("1969-12-31T23:59:59");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->timeIntervalSince1970(), -1.0);
}

TEST(NSDateFormatterTest, FixedOffsetZones) {
    NSDateFormatter formatter("HH:mm z");
    formatter.setTimeZone(NSDateFormatter::TimeZone::secondsFromGMT(5 * 3600 + 30 * 60));
    // 15:06 UTC plus five and a half hours is 20:36. The zone name shows minutes only when there
    // are any, as "GMT-8" in the next check has none.
    EXPECT_EQ(formatter.stringFromDate(kSample), "20:36 GMT+5:30");
    formatter.setTimeZone(NSDateFormatter::TimeZone::secondsFromGMT(-8 * 3600));
    EXPECT_EQ(formatter.stringFromDate(kSample), "07:06 GMT-8");

    // A zone in the text wins over the formatter's.
    NSDateFormatter reader("yyyy-MM-dd HH:mm z");
    reader.setTimeZone(NSDateFormatter::TimeZone::utc());
    // The formatter is set to UTC, but 17:06 two hours ahead of it is 15:06 UTC. The offset of
    // -04:30 further down leads from 10:36 to the same instant.
    EXPECT_EQ(reader.dateFromString("2017-03-04 17:06 GMT+2")->timeIntervalSince1970(), 1488639960.0);
    EXPECT_EQ(reader.dateFromString("2017-03-04 15:06 UTC")->timeIntervalSince1970(), 1488639960.0);
    EXPECT_EQ(reader.dateFromString("2017-03-04 10:36 GMT-04:30")->timeIntervalSince1970(), 1488639960.0);
    // An unknown zone name makes the whole text unreadable; the formatter's own zone does not step
    // in.
    EXPECT_FALSE(reader.dateFromString("2017-03-04 10:36 Mars").has_value());
}

TEST(NSDateFormatterTest, YearsFarFromNow) {
    const NSDateFormatter formatter = utcFormatter("yyyy-MM-dd");
    // Both ends lie far outside the range of 32-bit seconds, and year 1 is padded to four digits.
    EXPECT_EQ(formatter.stringFromDate(Date::fromTimeIntervalSince1970(-62135596800.0)), "0001-01-01");
    EXPECT_EQ(formatter.stringFromDate(Date::fromTimeIntervalSince1970(253402214400.0)), "9999-12-31");
    EXPECT_EQ(formatter.dateFromString("0001-01-01")->timeIntervalSince1970(), -62135596800.0);
}

}  // namespace
