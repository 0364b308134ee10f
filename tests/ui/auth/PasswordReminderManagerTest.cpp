/*
 * Checks how the reminder turns a stored interval and the stamp of the last passcode change into
 * the texts it shows, and how the auto-destruction switch stores its setting. The interval lives
 * in the user defaults: tests write it raw or through the shared reminder's setters, then read it
 * back through the reminder. The date texts also need a stored passcode, and observers count how
 * often each text is announced.
 */
#include "auth/PasswordReminderManager.h"
#include "common/NSDate+Utilities.h"
#include "platform/uikit/UISwitch.h"
#include "settings/SettingsKeys.h"
#include "tests/ui/auth/LoginScreenFixture.h"
#include "ui/auth/SettingAutodestruct.h"

namespace kestrin::test {
namespace {

// The reminder's interval and date texts, and the auto-destruction switch,
// on a fresh device.
class PasswordReminderManagerTest : public LoginScreenTest {
protected:
    static void storeFrequency(const platform::Value& value) {
        // Writes past the reminder's setters, so that texts, negative numbers and an empty value,
        // which stands for an absent setting, can reach the reading code.
        platform::NSUserDefaults::standardUserDefaults()->setObject(value, PasswordClassMain::kPasswordChangeFrequencyKey);
    }
    static std::shared_ptr<PasswordReminderManager> reminder() { return PasswordReminderManager::sharedInstance(); }
};

TEST_F(PasswordReminderManagerTest, TheIntervalReadsNumbersAndTextsAnd30DaysWhenAbsent) {
    // Zero is a valid interval and is not taken for an absent one. A text that is no number and a
    // negative number both fall back to 30.
    const std::vector<std::pair<platform::Value, double>> cases = {
        {platform::Value(), 30},          {platform::Value(std::string("0")), 0},
        {platform::Value(std::string("14")), 14}, {platform::Value(static_cast<long long>(90)), 90},
        {platform::Value(std::string("soon")), 30}, {platform::Value(-5.0), 30},
    };
    for (const auto& [stored, days] : cases) {
        storeFrequency(stored);
        EXPECT_EQ(reminder()->passwordRemindTime(), days);
    }
    // Index 1 of the list of choices is 7 days, and reading the index gives the same entry back.
    reminder()->setPasswordRemindTimeIndex(1);
    EXPECT_EQ(reminder()->passwordRemindTime(), 7);
    EXPECT_EQ(reminder()->passwordRemindTimeIndex(), std::optional<size_t>(1));
    reminder()->setPasswordRemindTime(13.7);
    // The fraction is dropped, not rounded: 13.7 is stored as 13. As 13 is not one of the choices,
    // it has no index.
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->objectForKey(PasswordClassMain::kPasswordChangeFrequencyKey).integer(),
              std::optional<int64_t>(13));
    EXPECT_EQ(reminder()->passwordRemindTimeIndex(), std::nullopt);
    reminder()->setPasswordRemindTimeIndex(99);
    EXPECT_EQ(reminder()->passwordRemindTime(), 13) << "an index out of the list changes nothing";
}

TEST_F(PasswordReminderManagerTest, TheNextChangeIsTheLastChangePlusTheInterval) {
    // Without a stored passcode there is no change date, so both texts are absent rather than
    // empty.
    EXPECT_EQ(reminder()->localizedDescriptionOfLastPasswordChangeDate(), std::nullopt);
    EXPECT_EQ(reminder()->localizedDescriptionOfNextPasswordChangeDate(), std::nullopt);

    // Observers can also be called with the prior flag set. Adding !prior leaves those calls out,
    // so that one change counts once.
    int lastAnnounced = 0, nextAnnounced = 0;
    auto last = reminder()->addObserverForKey(PasswordReminderManager::kLastChangeDateKeyPath,
                                              [&](const std::string&, bool prior) { lastAnnounced += !prior; });
    auto next = reminder()->addObserverForKey(PasswordReminderManager::kNextChangeDateKeyPath,
                                              [&](const std::string&, bool prior) { nextAnnounced += !prior; });
    setUpMainPasscode(false);
    EXPECT_GE(lastAnnounced, 1) << "a stored passcode refreshes the last-change text";
    const platform::Value stamp = PasswordClass::mainPassword()->getPasswordStamp();
    ASSERT_TRUE(stamp.date());
    const platform::Date changed = *stamp.date();
    EXPECT_EQ(reminder()->localizedDescriptionOfLastPasswordChangeDate(), ::Utilities::longFormatDescription(changed));

    // Days are turned into seconds: 30 x 86400 = 2592000. An interval of 0 gives the day of the
    // change itself.
    for (double days : {0.0, 30.0, 180.0}) {
        reminder()->setPasswordRemindTime(days);
        EXPECT_EQ(reminder()->localizedDescriptionOfNextPasswordChangeDate(),
                  ::Utilities::longFormatDayOnly(changed.dateByAddingTimeInterval(days * 86400)))
            << days;
    }
    // One announcement for each of the three intervals set in the loop; storing the passcode added
    // none for this text.
    EXPECT_EQ(nextAnnounced, 3);
    // The raw write does not go through the setter, yet the next text follows it, from 180 days
    // back to the default 30.
    storeFrequency(platform::Value());
    EXPECT_EQ(reminder()->localizedDescriptionOfNextPasswordChangeDate(),
              ::Utilities::longFormatDayOnly(changed.dateByAddingTimeInterval(30 * 86400)))
        << "30 days when absent";
}

TEST_F(PasswordReminderManagerTest, TheAutoDestructionSwitchWritesItsDefault) {
    setDefault(kSecurityAutodestructKey, false);
    auto settings = std::make_shared<SettingAutodestruct>();
    window = showInWindow(settings);
    settle();
    EXPECT_FALSE(settings->mySwitch()->isOn());
    settings->mySwitch()->setOn(true);
    // In UIKit a switch set from code does not send its value-changed action, so the handler that
    // stores the setting is called directly.
    settings->switchChangedValue();
    EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults()->boolForKey(kSecurityAutodestructKey));
    picture("auto-destruction-setting.png");
}

}  // namespace
}  // namespace kestrin::test
