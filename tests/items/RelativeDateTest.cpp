/*
 * Checks how RelativeDate sorts dates into ages, words them and formats them. The results depend
 * on ICU's process-wide default time zone and locale, so the fixture sets Paris and US English
 * before each test and puts the saved defaults back afterwards. Tests may switch either default
 * midway. Ages are computed against a fixed Wednesday, so the outcome does not depend on the day
 * of the run.
 */
#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

#include "items/RelativeDate.h"

namespace kestrin::test {
namespace {

// ICU's default zone and locale are fixed for the test and restored after it.
class RelativeDateTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedZone_.reset(icu::TimeZone::createDefault());
        savedLocale_ = icu::Locale::getDefault();
        useZone("Europe/Paris");
        // ICU calls do nothing when handed a status that already holds a failure, so it must start
        // at zero.
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
    }
    void TearDown() override {
        // adoptDefault takes ownership of the zone, so the pointer is released rather than lent;
        // otherwise it would be deleted twice.
        icu::TimeZone::adoptDefault(savedZone_.release());
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
    }
    static void useZone(const char* id) { icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(id)); }

    // Seconds since 1970 of a local time in Paris (winter, UTC+1) by day offset from Wednesday 2017-03-15.
    static platform::Date paris(int dayOffset, int hour, int minute = 0) {
        // This is 23:00 UTC on the 14th. Adding whole days of 86400 seconds keeps the local hour
        // only within winter time: day -73 is 1 January as intended, while day -2000 falls in the
        // summer time of 2011 and reads an hour later, which still leaves it Older.
        const double wednesdayMidnight = 1489532400.0;  // 2017-03-15 00:00 in Paris
        return platform::Date::fromTimeIntervalSince1970(wednesdayMidnight + dayOffset * 86400.0 + hour * 3600.0 +
                                                         minute * 60.0);
    }

private:
    std::unique_ptr<icu::TimeZone> savedZone_;
    icu::Locale savedLocale_;
};

using Age = RelativeDate::Age;

TEST_F(RelativeDateTest, AgeTableAtAFixedNow) {
    const platform::Date now = paris(0, 10, 30);  // Wednesday 10:30
    struct Case {
        const char* what;
        platform::Date date;
        Age age;
    };
    // The cases sit on both sides of each boundary. The week one relies on the en_US locale, where
    // weeks start on Sunday: day -3 is in this week, day -4 only in this month.
    const std::vector<Case> cases = {
        {"a minute ago", paris(0, 10, 29), Age::Today},
        {"this morning just after midnight", paris(0, 0, 0), Age::Today},
        {"later today", paris(0, 23, 59), Age::Today},
        {"just before midnight yesterday", paris(-1, 23, 59), Age::Yesterday},
        {"yesterday just after midnight", paris(-1, 0, 1), Age::Yesterday},
        {"Monday", paris(-2, 12), Age::ThisWeek},
        {"Sunday, first day of the US week", paris(-3, 12), Age::ThisWeek},
        {"Saturday before", paris(-4, 12), Age::ThisMonth},
        {"the first of the month", paris(-14, 9), Age::ThisMonth},
        {"last day of February", paris(-15, 23), Age::ThisYear},
        {"New Year's Day", paris(-73, 12), Age::ThisYear},
        {"New Year's Eve before", paris(-74, 23), Age::Older},
        {"years ago", paris(-2000, 12), Age::Older},
    };
    for (const auto& c : cases) EXPECT_EQ(RelativeDate::ageOfDate(c.date, now), c.age) << c.what;

    // 23:30 UTC on Tuesday is already Wednesday in Paris: today, by local time.
    EXPECT_EQ(RelativeDate::ageOfDate(platform::Date::fromTimeIntervalSince1970(1489534200.0), now), Age::Today);
    // The same instant, 1800 seconds after Paris midnight, is 23:30 on Tuesday in UTC, while now
    // is 09:30 on Wednesday there. Only the zone has changed, and the age with it.
    useZone("UTC");
    EXPECT_EQ(RelativeDate::ageOfDate(platform::Date::fromTimeIntervalSince1970(1489534200.0), now), Age::Yesterday);
}

TEST_F(RelativeDateTest, TextsOfEveryAge) {
    const std::vector<std::pair<Age, std::pair<const char*, const char*>>> texts = {
        {Age::Today, {"Modified today", "Created today"}},
        {Age::Yesterday, {"Modified yesteday", "Created yesteday"}},
        {Age::ThisWeek, {"Modified this week", "Created this week"}},
        {Age::ThisMonth, {"Modified this month", "Created this month"}},
        {Age::ThisYear, {"Modified this year", "Created this year"}},
        {Age::Older, {"Modified more than a year ago", "Created more than a year ago"}},
    };
    for (const auto& [age, pair] : texts) {
        EXPECT_EQ(RelativeDate::modificationText(age), pair.first);
        EXPECT_EQ(RelativeDate::creationText(age), pair.second);
    }
}

TEST_F(RelativeDateTest, DateFormsOfTheLocale) {
    EXPECT_EQ(RelativeDate::shortDateFormat(paris(0, 10, 30)), "3/15/17");
    const std::string full = RelativeDate::dateFormat(paris(0, 15, 6));
    // Only the date and the clock digits are looked for, because the joining words and the
    // day-period mark come from the locale data.
    EXPECT_NE(full.find("March 15, 2017"), std::string::npos) << full;
    EXPECT_NE(full.find("3:06"), std::string::npos) << full;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    // The short format must follow the new default at once, so a formatter kept from the first
    // call would fail here.
    EXPECT_EQ(RelativeDate::shortDateFormat(paris(0, 10, 30)), "15.03.17");
}

}  // namespace
}  // namespace kestrin::test
