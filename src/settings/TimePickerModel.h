#pragma once

#include <string>

#include "platform/foundation/Value.h"
#include "settings/SettingsKeys.h"

namespace kestrin {

// Keys of the entries of a time list.
inline constexpr const char* kTimeEntryTimeKey = "time";
inline constexpr const char* kTimeEntryDescriptionKey = "description";

// The time settings: the three fixed lists of choices with their labels, the
// defaults, and the date stamps that day-based settings are compared with.
// A time list is an array of dictionaries {"time": decimal text in the
// list's unit, "description": localised label}, made afresh on every call.
// The settings are stored as that same text in the standard user defaults.
// Main thread.
class TimePickerModel {
public:
    static constexpr const char* kAutoLockTimeKey = kestrin::kAutoLockTimeKey;
    static constexpr const char* kGracePeriodTimeKey = kestrin::kGracePeriodTimeKey;
    static constexpr const char* kBackupReminderKey = kestrin::kBackupReminderKey;
    static constexpr const char* kSharingAvailableKey = kestrin::kSharingAvailableKey;
    static constexpr const char* kTouchIDPeriodTimeKey = kestrin::kTouchIDPeriodTimeKey;
    static constexpr const char* kLastBackupTimeStampKey = kestrin::kLastBackupTimeStampKey;
    // A time setting that changed posts "resetIdleTimer" (no object), so that
    // the idle timer restarts with the new auto-lock value.

    // Seconds: 0 "Immediately" first unless `withNever`; then 30, 120, 360,
    // 600, 960 ("5 Minutes" is 360 s and "15 Minutes" 960 s: stored settings
    // hold these numbers); 0 "Never" last when `withNever`; then -1
    // "Forever" when `withForever`.
    static platform::Value::Array timePickerShortPeriodWithNever(bool withNever, bool withForever);
    // The seconds list with "Never" and without "Forever".
    static platform::Value::Array timePickerShortPeriod();
    // Minutes: 10, 30, 60, 1440, 4320, 10080 (the flags change nothing).
    static platform::Value::Array timePickerMediumPeriodWithNever(bool withNever, bool withForever);
    static platform::Value::Array timePickerMediumPeriod();
    // Days: 1, 7, 14, 30, 90, 180, then 0 "Never" when asked.
    static platform::Value::Array timePickerLongPeriodWithNever(bool withNever);
    static platform::Value::Array timePickerLongPeriod();

    // Localised labels of values of each unit; the empty text for a value
    // not in the list.
    static std::string descriptionForTimeInSecond(const std::string& time, bool neverOption);
    static std::string descriptionForTimeInMinutes(const std::string& time);
    static std::string descriptionForTimeInDays(const std::string& time);

    // The "time" of the entry at the index as a double; 0 for an index out of range.
    static double timeIntervalAtIndex(long index, const platform::Value::Array& possibleValues);
    // The index of the first entry whose "time" equals the value; 0 when none does.
    static long indexForInterval(double interval, const platform::Value::Array& possibleValues);

    // The text a time setting reads as when absent: "360" for "autoLockTime",
    // "7" for "backupReminder", "60" for "sharingAvailable", "172800" for
    // "touchIDPeriodTime", "0" for every other key.
    static std::string defaultValueForPersistentKey(const std::string& key);
    // The stored text of the key (a stored number reads as its text), else
    // the key's default.
    static std::string getCurrentTimeForPersistentKey(const std::string& key);
    // The setting as a whole number: the leading integer of the text, 0 when
    // it has none (a damaged or hostile value never throws).
    static long long secondsForPersistentKey(const std::string& key);

    // Stores the default times ("autoLockTime" "360", "gracePeriodTime" "0",
    // "sharingAvailable" "60"), removes both clipboard keys and stores "0"
    // under "passwordChangeFrequency". Does not flush.
    static void restoreDefaultTimeValues();
    // Stores the current date, truncated to whole seconds, under the key and
    // flushes the defaults.
    static void saveTimeStampForKey(const std::string& key);
    // saveTimeStampForKey with "lastBackupTimeStamp".
    static void backupDone();
    // Whole days since the date stored under the key (truncated toward zero);
    // -1 when no date is stored there.
    static long long nbDayFromStamp(const std::string& key);
    // NO when the setting reads "0"; YES without a stamp; otherwise YES when
    // the stamp is more days old than the setting's value.
    static bool isCurrentTimeExpiredBasedOnStamp(const std::string& settingKey, const std::string& stampKey);
};

}  // namespace kestrin
