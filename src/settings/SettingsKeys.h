#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace kestrin {

// The app's settings keys in the standard user defaults. The keys the store
// and the item model read are defined by their owners there:
// EncFileManagement (kNoHardwareEncryptionKey, kNoAES256Key,
// kSettingEncryptionSizeLimitKey), PasswordClassMain
// (kPasswordChangeFrequencyKey), SectionCategoryDataSource
// (kDesignModeActivatedKey) and previewIC (kLocalizationsKey).
inline constexpr const char* kAutoLockTimeKey = "autoLockTime";
inline constexpr const char* kGracePeriodTimeKey = "gracePeriodTime";
inline constexpr const char* kTouchIDPeriodTimeKey = "touchIDPeriodTime";
inline constexpr const char* kIsClearPasswordOptionActivatedKey = "isClearPasswordOptionActivated";
inline constexpr const char* kClearingPeriodInSecondKey = "clearingPeriodInSecond";
inline constexpr const char* kSharingAvailableKey = "sharingAvailable";
inline constexpr const char* kSoundIsActiveKey = "soundIsActive";
inline constexpr const char* kSecurityAutodestructKey = "SecurityAutodestruct";
inline constexpr const char* kWrongPasswordActivatedKey = "WrongPasswordActivated";
inline constexpr const char* kTintColorKey = "tintColor";
inline constexpr const char* kUserSelectedFontKey = "userSelectedFont";
inline constexpr const char* kBackupReminderKey = "backupReminder";
inline constexpr const char* kLastBackupTimeStampKey = "lastBackupTimeStamp";
inline constexpr const char* kBackupToiCloudDriveKey = "backupToiCloudDrive";
inline constexpr const char* kHTTPPortKey = "HTTPPort";
inline constexpr const char* kLastBackupNameKey = "lastBackupName";

// The one table of the settings keys: how each is stored and what it reads as
// when nothing is stored. Readers elsewhere keep their own reads; this table
// is where their absent values are decided. Stateless; main thread (it reads
// the standard user defaults).
class SettingsKeys {
public:
    enum class Kind { TimeText, Boolean, Number, Text, Date, List };

    struct Entry {
        const char* key;
        Kind kind;
        // What the key reads as when absent; a null value when absent means
        // "none" (no stamp, no name, no limit).
        platform::Value absentValue;
    };

    // Every settings key, in the order of the settings table.
    static const std::vector<Entry>& table();
    // The entry of a key; nullptr for a key that is not a setting.
    static const Entry* entryForKey(const std::string& key);
    // The stored value of the key, else its absent value (null for keys that
    // are not settings).
    static platform::Value valueForKey(const std::string& key);

    // "Restore default settings": the time settings first (auto-lock "360",
    // grace period "0", sharing "60", both clipboard keys removed,
    // password change "0"), then sound on, AES-256 on, file protection on, and
    // the size limit removed (absent: every file is encrypted). Touches no
    // other key and does not flush the defaults.
    static void restoreDefaultSettings();
};

}  // namespace kestrin
