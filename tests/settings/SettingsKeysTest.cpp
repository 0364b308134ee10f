/*
 * Checks what settings read as when nothing is stored, that a stored value takes precedence, and
 * which keys a restore of the default settings touches. The restore is watched in two ways: an
 * observer logs the keys in the order of the calls, and a recorder compares the defaults before
 * and after. Both are set up after the test has stored its non-default values, so those writes do
 * not count as part of the restore.
 */
#include "settings/SettingsKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/NSUserDefaultsKeyObserver.h"
#include "settings/NSUserDefaults+util.h"
#include "settings/TimePickerModel.h"
#include "store/EncFileManagement.h"
#include "store/PasswordClassMain.h"
#include "tests/support/TestDevice.h"

namespace kestrin {
namespace {

class SettingsKeysTest : public test::TestDevice {
protected:
    static std::shared_ptr<platform::NSUserDefaults> defaults() {
        return platform::NSUserDefaults::standardUserDefaults();
    }
};

TEST_F(SettingsKeysTest, EmptyDefaultsReadTheirAbsentValues) {
    // The clearing period is an integer while the other periods here are text, and nullptr marks a
    // setting that reads as nothing until stored.
    const struct {
        const char* key;
        platform::Value absent;
    } expected[] = {
        {"autoLockTime", "360"},
        {"gracePeriodTime", "0"},
        {"passwordChangeFrequency", "0"},
        {"touchIDPeriodTime", "172800"},
        {"isClearPasswordOptionActivated", true},
        {"clearingPeriodInSecond", 30LL},
        {"sharingAvailable", "60"},
        {"soundIsActive", false},
        {"SecurityAutodestruct", false},
        {"WrongPasswordActivated", false},
        {"NoHardwareEncryption", false},
        {"NoAES256", false},
        {"SettingEncryptionSizeLimit", nullptr},
        {"tintColor", 13LL},
        {"userSelectedFont", "Helvetica"},
        {"Localizations", platform::Value::Array{}},
        {"DesignModeActivated", false},
        {"backupReminder", "7"},
        {"lastBackupTimeStamp", nullptr},
        {"backupToiCloudDrive", nullptr},
        {"HTTPPort", "7373"},
        {"lastBackupName", nullptr},
    };
    // Equal sizes, with each listed key then found in the table, make a setting added to the table
    // fail here until it has a row.
    ASSERT_EQ(SettingsKeys::table().size(), std::size(expected));
    for (const auto& [key, absent] : expected) {
        SCOPED_TRACE(key);
        // Checked before the value, because a null value does not tell whether there is an entry:
        // an unknown key reads as null, and so does a setting such as SettingEncryptionSizeLimit.
        ASSERT_NE(SettingsKeys::entryForKey(key), nullptr);
        EXPECT_EQ(SettingsKeys::valueForKey(key), absent);
    }
    // A key that is not a setting has no entry and reads as nothing.
    EXPECT_EQ(SettingsKeys::entryForKey("DEVICE_UUID"), nullptr);
    EXPECT_TRUE(SettingsKeys::valueForKey("DEVICE_UUID").isNull());
}

// The stored false is read with a default of true, so the test fails if a false value is taken for
// a missing one.
TEST_F(SettingsKeysTest, AStoredValueWinsAndRemovingItBringsTheAbsentOneBack) {
    defaults()->setBool(false, kIsClearPasswordOptionActivatedKey);
    EXPECT_FALSE(util::boolForKeyWithDefaultValue(kIsClearPasswordOptionActivatedKey, true));
    defaults()->removeObjectForKey(kIsClearPasswordOptionActivatedKey);
    EXPECT_TRUE(util::boolForKeyWithDefaultValue(kIsClearPasswordOptionActivatedKey, true));
    EXPECT_EQ(util::objectForKeyWithDefaultValue("missing", platform::Value("x")), platform::Value("x"));
}

// Records every key the defaults store or remove, in order.
class KeyRecorder {
public:
    explicit KeyRecorder(const std::shared_ptr<platform::NSUserDefaults>& defaults) {
        for (const auto& [key, value] : defaults->dictionaryRepresentation()) before_[key] = value;
    }
    // Finds added, altered and removed keys by comparing two states, so a key rewritten with an
    // equal value does not appear. From {a: 1, b: 2} to {a: 1, c: 3}, the first loop finds c, the
    // second finds b, and the sort gives b, c: by name, not by time of writing.
    std::vector<std::string> changedKeys(const std::shared_ptr<platform::NSUserDefaults>& defaults) const {
        std::vector<std::string> changed;
        const auto after = defaults->dictionaryRepresentation();
        for (const auto& [key, value] : after) {
            const auto old = before_.find(key);
            if (old == before_.end() || !(old->second == value)) changed.push_back(key);
        }
        for (const auto& [key, value] : before_) {
            if (after.find(key) == after.end()) changed.push_back(key);
        }
        std::sort(changed.begin(), changed.end());
        return changed;
    }

private:
    std::map<std::string, platform::Value> before_;
};

TEST_F(SettingsKeysTest, RestoreDefaultSettingsTouchesExactlyTheListedKeys) {
    // Every settings key set to a non-default value, plus one that is no setting.
    defaults()->setObject(platform::Value("0"), kAutoLockTimeKey);
    defaults()->setObject(platform::Value("600"), kGracePeriodTimeKey);
    defaults()->setInteger(1440, kSharingAvailableKey);
    defaults()->setInteger(120, kClearingPeriodInSecondKey);
    defaults()->setBool(false, kIsClearPasswordOptionActivatedKey);
    defaults()->setObject(platform::Value("30"), PasswordClassMain::kPasswordChangeFrequencyKey);
    // Restoring stores true for the sound, so it starts as false; otherwise the recorder would see
    // no change.
    defaults()->setBool(false, kSoundIsActiveKey);
    defaults()->setBool(true, EncFileManagement::kNoAES256Key);
    defaults()->setBool(true, EncFileManagement::kNoHardwareEncryptionKey);
    defaults()->setObject(platform::Value("5"), EncFileManagement::kSettingEncryptionSizeLimitKey);
    // The tint colour, backup reminder and font are not in the list below, so their values have to
    // outlast the restore.
    defaults()->setInteger(6, kTintColorKey);
    defaults()->setObject(platform::Value("14"), kBackupReminderKey);
    defaults()->setObject(platform::Value("Courier"), kUserSelectedFontKey);
    const KeyRecorder recorder(defaults());
    std::vector<std::string> calls;
    platform::NSUserDefaultsKeyObserver::setObserver(
        [&calls](const std::string&, const std::string& key) { calls.push_back(key); });

    SettingsKeys::restoreDefaultSettings();
    // Removed before the checks, since the lambda refers to the local calls vector and must not
    // outlive it.
    platform::NSUserDefaultsKeyObserver::setObserver(nullptr);

    // The time settings first, then sound, AES-256, file protection and the size limit.
    const std::vector<std::string> touched = {
        kAutoLockTimeKey,
        kGracePeriodTimeKey,
        kSharingAvailableKey,
        kClearingPeriodInSecondKey,
        kIsClearPasswordOptionActivatedKey,
        PasswordClassMain::kPasswordChangeFrequencyKey,
        kSoundIsActiveKey,
        EncFileManagement::kNoAES256Key,
        EncFileManagement::kNoHardwareEncryptionKey,
        EncFileManagement::kSettingEncryptionSizeLimitKey};
    // Compares the order too, and fails on a key reported twice.
    EXPECT_EQ(calls, touched);
    std::vector<std::string> sorted = touched;
    std::sort(sorted.begin(), sorted.end());
    // Independent of the observer: a change that went unreported would still show here, and a
    // listed key left at its old value would be missing.
    EXPECT_EQ(recorder.changedKeys(defaults()), sorted);
    EXPECT_EQ(defaults()->objectForKey(kAutoLockTimeKey), platform::Value("360"));
    EXPECT_EQ(defaults()->objectForKey(kGracePeriodTimeKey), platform::Value("0"));
    EXPECT_EQ(defaults()->objectForKey(kSharingAvailableKey), platform::Value("60"));
    // These two are removed, not rewritten, so they read as their absent values again, 30 and
    // true.
    EXPECT_FALSE(defaults()->hasStoredValue(kClearingPeriodInSecondKey));
    EXPECT_FALSE(defaults()->hasStoredValue(kIsClearPasswordOptionActivatedKey));
    EXPECT_EQ(defaults()->objectForKey(PasswordClassMain::kPasswordChangeFrequencyKey), platform::Value("0"));
    EXPECT_EQ(defaults()->objectForKey(kSoundIsActiveKey), platform::Value(true));
    EXPECT_EQ(defaults()->objectForKey(EncFileManagement::kNoAES256Key), platform::Value(false));
    EXPECT_EQ(defaults()->objectForKey(EncFileManagement::kNoHardwareEncryptionKey), platform::Value(false));
    // No size limit: every attached file stays encrypted.
    EXPECT_FALSE(defaults()->hasStoredValue(EncFileManagement::kSettingEncryptionSizeLimitKey));
}

}  // namespace
}  // namespace kestrin
