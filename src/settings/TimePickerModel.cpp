#include "settings/TimePickerModel.h"

#include <charconv>
#include <cstring>

#include "platform/foundation/NSUserDefaults.h"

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

}  // namespace kestrin
