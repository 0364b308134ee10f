/*
 * Converts time settings between stored decimal text, labels for pick lists and numbers, and
 * decides when a day-based setting has run out. Each list builder pairs fixed values with labels
 * from the description function of its unit; a row and a value are then converted into each other
 * against that same list. Reads go to the standard user defaults first and fall back to the
 * SettingsKeys table, and text that cannot be parsed counts as zero. Date stamps are stored by one
 * method and later measured in whole days against a setting. The defaults are the only state
 * shared between calls.
 */
#include "settings/TimePickerModel.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/EncFileManagement.h"
#include "store/PasswordClassMain.h"

namespace kestrin {

namespace {

using platform::NSLocalizedString;

platform::Value entry(const std::string& time, const std::string& description) {
    return platform::Value::Dictionary{{kTimeEntryTimeKey, time}, {kTimeEntryDescriptionKey, description}};
}

// The leading integer of the text (spaces and a plus sign allowed before it);
// nullopt when there is none or it does not fit.
std::optional<long long> leadingInteger(const std::string& text) {
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    // Spaces and a plus sign are skipped by hand because std::from_chars accepts neither; a minus
    // sign it does accept, so "-1" parses.
    if (*begin == '+') ++begin;
    long long value = 0;
    const auto result = std::from_chars(begin, text.c_str() + text.size(), value);
    // Only a missing number or an overflow fails. Text after the digits is ignored: " +45 min"
    // gives 45, while "min" gives nullopt.
    if (result.ec != std::errc()) return std::nullopt;
    return value;
}

// Reads text or a number as a double, with 0 for anything unreadable, so a damaged list entry
// cannot be told from a real "0".
double doubleValue(const platform::Value& value) {
    if (const auto* text = value.string()) {
        double number = 0;
        const char* begin = text->c_str();
        while (*begin == ' ' || *begin == '\t') ++begin;
        if (*begin == '+') ++begin;
        const auto result = std::from_chars(begin, text->c_str() + text->size(), number);
        return result.ec == std::errc() ? number : 0;
    }
    return value.real().value_or(0);
}

platform::Value timeOf(const platform::Value& entryValue) {
    if (const auto* dictionary = entryValue.dictionary()) {
        const auto found = dictionary->find(kTimeEntryTimeKey);
        if (found != dictionary->end()) return found->second;
    }
    // A null value stands for an entry that is no dictionary or has no time; the callers then read
    // it as 0.
    return {};
}

// The format and the unit are translated separately, then joined, so a translation may move the
// placeholder. "30 %@" with "minutes" gives "30 minutes" when neither is translated; a format that
// lost its "%@" is returned without the unit.
std::string unitLabel(const char* format, const char* unit) {
    std::string text = NSLocalizedString(format);
    const auto at = text.find("%@");
    if (at != std::string::npos) text.replace(at, 2, NSLocalizedString(unit));
    return text;
}

}  // namespace

// The value "0" is in the list exactly once, first as "Immediately" or near the end as "Never", so
// the flag also shifts the other rows: "360" is at index 2 with "Never" and at index 3 without. An
// index is therefore meaningful only with the list it came from.
platform::Value::Array TimePickerModel::timePickerShortPeriodWithNever(bool withNever, bool withForever) {
    platform::Value::Array list;
    if (!withNever) list.push_back(entry("0", descriptionForTimeInSecond("0", false)));
    for (const char* time : {"30", "120", "360", "600", "960"}) {
        list.push_back(entry(time, descriptionForTimeInSecond(time, withNever)));
    }
    if (withNever) list.push_back(entry("0", descriptionForTimeInSecond("0", true)));
    if (withForever) list.push_back(entry("-1", descriptionForTimeInSecond("-1", withNever)));
    return list;
}

platform::Value::Array TimePickerModel::timePickerShortPeriod() { return timePickerShortPeriodWithNever(true, false); }

platform::Value::Array TimePickerModel::timePickerMediumPeriodWithNever(bool, bool) {
    platform::Value::Array list;
    for (const char* time : {"10", "30", "60", "1440", "4320", "10080"}) {
        // Times are in minutes here, so 4320 is 3 days (3 x 24 x 60).
        list.push_back(entry(time, descriptionForTimeInMinutes(time)));
    }
    return list;
}

platform::Value::Array TimePickerModel::timePickerMediumPeriod() { return timePickerMediumPeriodWithNever(false, false); }

platform::Value::Array TimePickerModel::timePickerLongPeriodWithNever(bool withNever) {
    platform::Value::Array list;
    for (const char* time : {"1", "7", "14", "30", "90", "180"}) {
        list.push_back(entry(time, descriptionForTimeInDays(time)));
    }
    if (withNever) list.push_back(entry("0", descriptionForTimeInDays("0")));
    return list;
}

platform::Value::Array TimePickerModel::timePickerLongPeriod() { return timePickerLongPeriodWithNever(true); }

std::string TimePickerModel::descriptionForTimeInSecond(const std::string& time, bool neverOption) {
    static const std::pair<const char*, const char*> kLabels[] = {
        {"30", "30 Seconds"}, {"120", "2 Minutes"}, {"360", "5 Minutes"},
        {"600", "10 Minutes"}, {"960", "15 Minutes"}, {"-1", "Forever"},
    };
    // Zero is handled before the table because its label depends on the caller's option; the other
    // labels are fixed.
    if (time == "0") return NSLocalizedString(neverOption ? "Never" : "Immediately");
    for (const auto& [value, label] : kLabels) {
        if (time == value) return NSLocalizedString(label);
    }
    return {};
}

std::string TimePickerModel::descriptionForTimeInMinutes(const std::string& time) {
    static const std::tuple<const char*, const char*, const char*> kLabels[] = {
        {"10", "10 %@", "minutes"}, {"30", "30 %@", "minutes"}, {"60", "1 %@", "hour"},
        {"1440", "24 %@", "hours"}, {"4320", "3 %@", "days"},   {"10080", "1 %@", "week"},
    };
    for (const auto& [value, format, unit] : kLabels) {
        // Values match as exact text, so "060" finds no label although it is the same number as
        // "60".
        if (time == value) return unitLabel(format, unit);
    }
    return {};
}

std::string TimePickerModel::descriptionForTimeInDays(const std::string& time) {
    static const std::pair<const char*, const char*> kLabels[] = {
        {"1", "1 day"},     {"7", "1 week"},    {"14", "2 weeks"}, {"30", "1 month"},
        {"90", "3 months"}, {"180", "6 months"}, {"0", "Never"},   {"-1", "Forever"},
    };
    for (const auto& [value, label] : kLabels) {
        if (time == value) return NSLocalizedString(label);
    }
    return {};
}

double TimePickerModel::timeIntervalAtIndex(long index, const platform::Value::Array& possibleValues) {
    // The negative check comes first, so the cast to an unsigned type only sees valid indexes.
    if (index < 0 || static_cast<size_t>(index) >= possibleValues.size()) return 0;
    return doubleValue(timeOf(possibleValues[static_cast<size_t>(index)]));
}

long TimePickerModel::indexForInterval(double interval, const platform::Value::Array& possibleValues) {
    for (size_t i = 0; i < possibleValues.size(); ++i) {
        // Exact comparison of doubles works because the lists hold small whole numbers, which a
        // double represents exactly.
        if (doubleValue(timeOf(possibleValues[i])) == interval) return static_cast<long>(i);
    }
    // Row 0 is also the answer for a value missing from the list: 45 in the seconds list selects
    // the first row, just as a true match there would.
    return 0;
}

std::string TimePickerModel::defaultValueForPersistentKey(const std::string& key) {
    const auto* entry = SettingsKeys::entryForKey(key);
    // Only settings kept as time text have a default here. The clipboard period is a Number with
    // absent value 30, yet this returns "0" for it.
    if (entry && entry->kind == SettingsKeys::Kind::TimeText) {
        if (const auto* text = entry->absentValue.string()) return *text;
    }
    return "0";
}

std::string TimePickerModel::getCurrentTimeForPersistentKey(const std::string& key) {
    const auto stored = platform::NSUserDefaults::standardUserDefaults()->objectForKey(key);
    // Stored text is returned unchecked, even when empty or malformed; the default applies only
    // when the key holds neither text nor an integer.
    if (const auto* text = stored.string()) return *text;
    // A number stored by another writer reads as its text.
    if (const auto number = stored.integer()) return std::to_string(*number);
    return defaultValueForPersistentKey(key);
}

long long TimePickerModel::secondsForPersistentKey(const std::string& key) {
    // The number stays in the setting's own unit, with no conversion: a setting of "7" gives 7
    // even where it means days.
    return leadingInteger(getCurrentTimeForPersistentKey(key)).value_or(0);
}

void TimePickerModel::restoreDefaultTimeValues() {
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setObject(platform::Value("360"), kAutoLockTimeKey);
    defaults->setObject(platform::Value("0"), kGracePeriodTimeKey);
    defaults->setObject(platform::Value("60"), kSharingAvailableKey);
    // Once removed, the clipboard keys read through SettingsKeys as on, with 30 seconds. The Touch
    // ID period and the backup reminder are left as stored.
    defaults->removeObjectForKey(kClearingPeriodInSecondKey);
    defaults->removeObjectForKey(kIsClearPasswordOptionActivatedKey);
    defaults->setObject(platform::Value("0"), PasswordClassMain::kPasswordChangeFrequencyKey);
}

void TimePickerModel::saveTimeStampForKey(const std::string& key) {
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // Rounding down keeps the stamp from lying ahead of the clock: 1000.7 is stored as 1000.
    const double now = std::floor(platform::Clock::now());
    defaults->setObject(platform::Value(platform::Date::fromTimeIntervalSince1970(now)), key);
    defaults->synchronize();
    EncFileManagement::persistAppPreferences();
}

void TimePickerModel::backupDone() { saveTimeStampForKey(kLastBackupTimeStampKey); }

long long TimePickerModel::nbDayFromStamp(const std::string& key) {
    const auto stored = platform::NSUserDefaults::standardUserDefaults()->objectForKey(key);
    const auto* date = stored.date();
    if (!date) return -1;
    const double elapsed = platform::Clock::now() - date->timeIntervalSince1970();
    // Division by the 86400 seconds of a day, not by calendar days: 1.9 days gives 1. A stamp in
    // the future gives 0 for half a day and -1 for a day and a half.
    return static_cast<long long>(std::trunc(elapsed / 86400.0));
}

bool TimePickerModel::isCurrentTimeExpiredBasedOnStamp(const std::string& settingKey, const std::string& stampKey) {
    const std::string current = getCurrentTimeForPersistentKey(settingKey);
    // Tested before the stamp is looked at, so a setting turned off does not expire even when no
    // stamp exists.
    if (current == "0") return false;
    const long long days = nbDayFromStamp(stampKey);
    // A count of -1 can mean no stamp or one over a day ahead, so the date is read again to tell
    // them apart; only a missing stamp expires at once.
    if (days < 0 && !platform::NSUserDefaults::standardUserDefaults()->objectForKey(stampKey).date()) return true;
    // Strictly more: with "7", a stamp 7.9 days old counts as 7 and has not expired, while one 8
    // days old has.
    return days > leadingInteger(current).value_or(0);
}

}  // namespace kestrin
