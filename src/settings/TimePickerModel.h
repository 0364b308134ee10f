#pragma once

#include <string>

namespace kestrin {

// The time settings kept as texts in the standard user defaults. Main thread.
class TimePickerModel {
public:
    static constexpr const char* kAutoLockTimeKey = "autoLockTime";
    static constexpr const char* kGracePeriodTimeKey = "gracePeriodTime";
    static constexpr const char* kBackupReminderKey = "backupReminder";
    static constexpr const char* kSharingAvailableKey = "sharingAvailable";
    static constexpr const char* kTouchIDPeriodTimeKey = "touchIDPeriodTime";
    static constexpr const char* kLastBackupTimeStampKey = "lastBackupTimeStamp";

    // The stored text of the key, else the key's default ("autoLockTime"
    // "360", "backupReminder" "7", "sharingAvailable" "60",
    // "touchIDPeriodTime" "172800", every other key "0").
    static std::string getCurrentTimeForPersistentKey(const std::string& key);
    // The setting as whole seconds: the leading integer of the text, 0 when
    // it has none (a damaged or hostile value never throws).
    static long long secondsForPersistentKey(const std::string& key);
    // Stores now, in whole seconds, as a date under the key and flushes the defaults.
    static void saveTimeStampForKey(const std::string& key);
};

}  // namespace kestrin
