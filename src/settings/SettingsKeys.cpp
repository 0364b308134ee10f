/*
 * Decides what a settings key reads as when the user defaults hold nothing for it, and puts a
 * chosen group of settings back to their initial state. A read finds the key in one fixed table
 * and hands that entry's absent value to the defaults lookup as the fallback. Restoring works the
 * other way, writing or removing keys directly without consulting the table, so a changed default
 * may have to be changed in both places.
 */
#include "settings/SettingsKeys.h"

#include "items/SectionCategoryDataSource.h"
#include "items/templates/ITEM+previewIC.h"
#include "platform/foundation/NSUserDefaults.h"
#include "settings/NSUserDefaults+util.h"
#include "settings/TimePickerModel.h"
#include "store/EncFileManagement.h"
#include "store/PasswordClassMain.h"

namespace kestrin {

// Built on the first call and constant afterwards, so references to it and the entry pointers from
// entryForKey stay valid until the program ends.
const std::vector<SettingsKeys::Entry>& SettingsKeys::table() {
    using K = Kind;
    // The port is a number although the port field stores its text: both read
    // as the same port.
    static const std::vector<Entry> entries = {
        {kAutoLockTimeKey, K::TimeText, "360"},
        {kGracePeriodTimeKey, K::TimeText, "0"},
        {PasswordClassMain::kPasswordChangeFrequencyKey, K::TimeText, "0"},
        {kTouchIDPeriodTimeKey, K::TimeText, "172800"},
        {kIsClearPasswordOptionActivatedKey, K::Boolean, true},
        {kClearingPeriodInSecondKey, K::Number, 30LL},
        {kSharingAvailableKey, K::TimeText, "60"},
        {kSoundIsActiveKey, K::Boolean, false},
        {kSecurityAutodestructKey, K::Boolean, false},
        {kWrongPasswordActivatedKey, K::Boolean, false},
        {EncFileManagement::kNoHardwareEncryptionKey, K::Boolean, false},
        {EncFileManagement::kNoAES256Key, K::Boolean, false},
        // Absent means no limit: every attached file is encrypted.
        {EncFileManagement::kSettingEncryptionSizeLimitKey, K::Text, nullptr},
        {kTintColorKey, K::Number, 13LL},
        {kUserSelectedFontKey, K::Text, "Helvetica"},
        {previewIC::kLocalizationsKey, K::List, platform::Value::Array{}},
        {SectionCategoryDataSource::kDesignModeActivatedKey, K::Boolean, false},
        {kBackupReminderKey, K::TimeText, "7"},
        {kLastBackupTimeStampKey, K::Date, nullptr},
        {kBackupToiCloudDriveKey, K::Boolean, nullptr},
        {kHTTPPortKey, K::Text, "7373"},
        {kLastBackupNameKey, K::Text, nullptr},
    };
    return entries;
}

const SettingsKeys::Entry* SettingsKeys::entryForKey(const std::string& key) {
    for (const auto& entry : table()) {
        // Compares the characters, not the pointers, because one side is a std::string; case
        // counts.
        if (key == entry.key) return &entry;
    }
    return nullptr;
}

platform::Value SettingsKeys::valueForKey(const std::string& key) {
    const Entry* entry = entryForKey(key);
    // The kind is not checked here: a stored value of another type is not matched against the
    // entry.
    return util::objectForKeyWithDefaultValue(key, entry ? entry->absentValue : platform::Value());
}

void SettingsKeys::restoreDefaultSettings() {
    TimePickerModel::restoreDefaultTimeValues();
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // Written rather than removed, because an absent sound key reads as false in the table while
    // restoring turns sound on.
    defaults->setBool(true, kSoundIsActiveKey);
    defaults->setBool(false, EncFileManagement::kNoAES256Key);
    defaults->setBool(false, EncFileManagement::kNoHardwareEncryptionKey);
    // Removed rather than set to a size: absent, every file is encrypted.
    defaults->removeObjectForKey(EncFileManagement::kSettingEncryptionSizeLimitKey);
}

}  // namespace kestrin
