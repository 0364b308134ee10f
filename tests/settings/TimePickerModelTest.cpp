/*
 * Checks the lists of time choices and their labels, the lookup between rows and intervals, and
 * the age of a stored stamp measured against a reminder setting. The clock is virtual, so the
 * stamps written by the tests and the days counted by the model rest on the same instant. Current
 * times come back as text even when stored as a number.
 */
#include "settings/TimePickerModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/TestDevice.h"

namespace kestrin {
namespace {

class TimePickerModelTest : public test::TestDevice {
protected:
    // Starts at a whole second, on which the last test relies. The clock is shared by the process,
    // so TearDown has to return it to real time.
    void SetUp() override {
        TestDevice::SetUp();
        platform::Clock::useVirtual(1.7e9);
    }
    void TearDown() override {
        platform::Clock::useReal();
        TestDevice::TearDown();
    }
    static std::shared_ptr<platform::NSUserDefaults> defaults() {
        return platform::NSUserDefaults::standardUserDefaults();
    }
    // Fractions and negative numbers work too: 8 days give a stamp 691200 s back, and -3 days one
    // 259200 s ahead.
    static void stampDaysAgo(const std::string& key, double days) {
        defaults()->setObject(
            platform::Value(platform::Date::fromTimeIntervalSince1970(platform::Clock::now() - days * 86400)), key);
    }
};

using Entries = std::vector<std::pair<std::string, std::string>>;

// Keeps the order of the rows, so that a whole list is compared at once. Each entry has to be a
// dictionary with both fields as text; at() throws if one is missing.
Entries entriesOf(const platform::Value::Array& list) {
    Entries entries;
    for (const auto& entry : list) {
        const auto& fields = *entry.dictionary();
        entries.emplace_back(*fields.at(kTimeEntryTimeKey).string(), *fields.at(kTimeEntryDescriptionKey).string());
    }
    return entries;
}

TEST_F(TimePickerModelTest, ListsAndLabels) {
    const Entries timed = {{"30", "30 Seconds"}, {"120", "2 Minutes"}, {"360", "5 Minutes"},
                           {"600", "10 Minutes"}, {"960", "15 Minutes"}};
    // The time 0 is Immediately at the head of a list or Never at its end, so the value alone does
    // not say which is meant.
    Entries immediately = {{"0", "Immediately"}};
    immediately.insert(immediately.end(), timed.begin(), timed.end());
    Entries never = timed;
    never.emplace_back("0", "Never");
    Entries forever = immediately;
    forever.emplace_back("-1", "Forever");

    EXPECT_EQ(entriesOf(TimePickerModel::timePickerShortPeriodWithNever(false, false)), immediately);
    EXPECT_EQ(entriesOf(TimePickerModel::timePickerShortPeriodWithNever(true, false)), never);
    EXPECT_EQ(entriesOf(TimePickerModel::timePickerShortPeriodWithNever(false, true)), forever);
    EXPECT_EQ(entriesOf(TimePickerModel::timePickerShortPeriod()), never);
    const Entries minutes = {{"10", "10 minutes"}, {"30", "30 minutes"}, {"60", "1 hour"},
                             {"1440", "24 hours"}, {"4320", "3 days"},   {"10080", "1 week"}};
    EXPECT_EQ(entriesOf(TimePickerModel::timePickerMediumPeriod()), minutes);
    // Both flags are set, yet the list stays the same: the medium periods have neither a Never nor
    // a Forever row.
    EXPECT_EQ(entriesOf(TimePickerModel::timePickerMediumPeriodWithNever(true, true)), minutes);
    const Entries days = {{"1", "1 day"},     {"7", "1 week"},    {"14", "2 weeks"}, {"30", "1 month"},
                          {"90", "3 months"}, {"180", "6 months"}, {"0", "Never"}};
    EXPECT_EQ(entriesOf(TimePickerModel::timePickerLongPeriod()), days);
    EXPECT_EQ(entriesOf(TimePickerModel::timePickerLongPeriodWithNever(false)),
              Entries(days.begin(), days.end() - 1));

    // Values outside the lists have no label.
    EXPECT_EQ(TimePickerModel::descriptionForTimeInSecond("300", false), "");
    EXPECT_EQ(TimePickerModel::descriptionForTimeInMinutes("45"), "");
    EXPECT_EQ(TimePickerModel::descriptionForTimeInDays("-1"), "Forever");
    EXPECT_EQ(TimePickerModel::descriptionForTimeInDays("2"), "");
}

TEST_F(TimePickerModelTest, IndexesAndIntervals) {
    const auto list = TimePickerModel::timePickerShortPeriod();
    // The rows are 30, 120, 360, 600, 960 and 0, so 360 sits at index 2 and 0, the Never row, at
    // 5.
    EXPECT_EQ(TimePickerModel::indexForInterval(360, list), 2);
    EXPECT_EQ(TimePickerModel::indexForInterval(0, list), 5);
    // Not in the list: the first row.
    EXPECT_EQ(TimePickerModel::indexForInterval(45, list), 0);
    EXPECT_EQ(TimePickerModel::timeIntervalAtIndex(4, list), 960);
    // An index past the end gives 0, the same answer as the Never row, so the result alone does
    // not tell the two apart.
    EXPECT_EQ(TimePickerModel::timeIntervalAtIndex(99, list), 0);
}

TEST_F(TimePickerModelTest, CurrentTimesWithAndWithoutStoredValues) {
    const std::pair<const char*, const char*> absent[] = {
        {"autoLockTime", "360"},   {"gracePeriodTime", "0"}, {"passwordChangeFrequency", "0"},
        {"backupReminder", "7"},   {"sharingAvailable", "60"}, {"touchIDPeriodTime", "172800"},
        {"anythingElse", "0"},
    };
    for (const auto& [key, value] : absent) {
        SCOPED_TRACE(key);
        EXPECT_EQ(TimePickerModel::getCurrentTimeForPersistentKey(key), value);
    }
    defaults()->setObject(platform::Value("600"), kAutoLockTimeKey);
    defaults()->setInteger(1440, kSharingAvailableKey);
    EXPECT_EQ(TimePickerModel::getCurrentTimeForPersistentKey(kAutoLockTimeKey), "600");
    EXPECT_EQ(TimePickerModel::getCurrentTimeForPersistentKey(kSharingAvailableKey), "1440");
    // A damaged value reads as 0 seconds, never as a crash.
    defaults()->setObject(platform::Value("99999999999999999999999"), kGracePeriodTimeKey);
    // The stored digits exceed what a 64-bit integer can hold.
    EXPECT_EQ(TimePickerModel::secondsForPersistentKey(kGracePeriodTimeKey), 0);
}

TEST_F(TimePickerModelTest, ExpiryOverATableOfStamps) {
    // Whole days are counted, and expiry needs more days than the setting: 7 days 23 hours count
    // as 7, which is not above 7, while 8 is. Without a stamp the count is -1 and the reminder is
    // due, unless the setting is 0, which does not expire. A stamp in the future counts as
    // negative and is not due.
    const struct {
        const char* name;
        const char* setting;  // nullptr: nothing stored ("7")
        std::optional<double> stampDaysAgo;
        long long days;
        bool expired;
    } cases[] = {
        {"no stamp", nullptr, std::nullopt, -1, true},
        {"a moment ago", nullptr, 0.0001, 0, false},
        {"7 days 23 hours", nullptr, 7 + 23.0 / 24, 7, false},
        {"8 days", nullptr, 8, 8, true},
        {"never with an old stamp", "0", 400, 400, false},
        {"never without a stamp", "0", std::nullopt, -1, false},
        {"30 days at 31", "30", 31, 31, true},
        {"a stamp in the future", "7", -3, -3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one store. Without this, the row that is never due and has no stamp would
        // find the stamp of 400 days left by the row before it.
        defaults()->removeObjectForKey(kBackupReminderKey);
        defaults()->removeObjectForKey(kLastBackupTimeStampKey);
        if (c.setting) defaults()->setObject(platform::Value(c.setting), kBackupReminderKey);
        if (c.stampDaysAgo) stampDaysAgo(kLastBackupTimeStampKey, *c.stampDaysAgo);
        EXPECT_EQ(TimePickerModel::nbDayFromStamp(kLastBackupTimeStampKey), c.days);
        EXPECT_EQ(TimePickerModel::isCurrentTimeExpiredBasedOnStamp(kBackupReminderKey, kLastBackupTimeStampKey),
                  c.expired);
    }
}

TEST_F(TimePickerModelTest, BackupDoneStoresAWholeSecondStamp) {
    // Moves the clock off the whole second, to 1700000000.75; otherwise the stamp would be whole
    // without any cutting.
    platform::Clock::advance(0.75);
    TimePickerModel::backupDone();
    const auto stored = defaults()->objectForKey(kLastBackupTimeStampKey);
    ASSERT_TRUE(stored.date());
    const double seconds = stored.date()->timeIntervalSince1970();
    EXPECT_EQ(seconds, std::floor(seconds));
    EXPECT_LE(platform::Clock::now() - seconds, 1.0);
    EXPECT_EQ(TimePickerModel::nbDayFromStamp(kLastBackupTimeStampKey), 0);
}

}  // namespace
}  // namespace kestrin
