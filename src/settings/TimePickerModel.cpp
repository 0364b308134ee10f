#include "settings/TimePickerModel.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/foundation/Date.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/EncFileManagement.h"

namespace kestrin {

namespace {
const char* defaultFor(const std::string& key) {
    if (key == TimePickerModel::kAutoLockTimeKey) return "360";
    if (key == TimePickerModel::kBackupReminderKey) return "7";
    if (key == TimePickerModel::kSharingAvailableKey) return "60";
    if (key == TimePickerModel::kTouchIDPeriodTimeKey) return "172800";
    return "0";
}
}  // namespace

std::string TimePickerModel::getCurrentTimeForPersistentKey(const std::string& key) {
    const auto stored = platform::NSUserDefaults::standardUserDefaults()->objectForKey(key);
    if (const auto* text = stored.string()) return *text;
    // A number stored by another writer reads as its text.
    if (const auto number = stored.integer()) return std::to_string(*number);
    return defaultFor(key);
}

long long TimePickerModel::secondsForPersistentKey(const std::string& key) {
    const std::string text = getCurrentTimeForPersistentKey(key);
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    if (*begin == '+') ++begin;
    long long value = 0;
    const auto result = std::from_chars(begin, text.c_str() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) return 0;
    return result.ec == std::errc() ? value : 0;
}

void TimePickerModel::saveTimeStampForKey(const std::string& key) {
    const double seconds = std::floor(platform::Date::now().timeIntervalSinceReferenceDate());
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setObject(platform::Value(platform::Date::fromTimeIntervalSinceReferenceDate(seconds)), key);
    defaults->synchronize();
    EncFileManagement::persistAppPreferences();
}

}  // namespace kestrin
