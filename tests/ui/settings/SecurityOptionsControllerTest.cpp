/*
 * Checks the security options: the texts of their rows, the switches, the reset to defaults and
 * the screens that the rows open. Text checks ask the factory for its sections directly, while the
 * others host the controller and act on its cells. Stored settings are the state shared by both,
 * so a test writes them before it builds rows or a screen. Where a value has to outlast the
 * process, the shared defaults are dropped first and then read again.
 */
#include <gtest/gtest.h>

#include "auth/TouchIDManager.h"
#include "platform/security/LAContext.h"
#include "platform/uikit/UISwitch.h"
#include "settings/TimePickerModel.h"
#include "store/EncFileManagement.h"
#include "store/PasswordClassMain.h"
#include "tests/ui/settings/SettingsTabTestCase.h"
#include "ui/auth/LoginPromptViewController.h"
#include "ui/auth/LoginScreens.h"
#include "ui/auth/tripin/TriPinScreens.h"
#include "ui/settings/SecurityOptionSettingObjectFactory.h"
#include "ui/settings/SecurityOptionsController.h"
#include "ui/settings/SettingEncryptionViewController.h"
#include "ui/settings/SettingObject.h"

namespace kestrin {
namespace {

class SecurityOptionsControllerTest : public test::SettingsTabTestCase {
protected:
    // Flattens the sections into one list of "title: information" strings, with an empty tail for
    // a row that has no information, as in "Touch ID: ". The factory is asked again on each call,
    // so the texts follow the settings stored by then. Indexes count across sections: a row that
    // goes missing moves every later one up by one.
    static std::vector<std::string> rowTexts() {
        std::vector<std::string> texts;
        for (const auto& section : SecurityOptionSettingObjectFactory::availableSecurityOption())
            for (const auto& row : section.objectsList)
                texts.push_back(row->mainTitle() + ": " + row->secondaryInformation().value_or(""));
        return texts;
    }
};

TEST_F(SecurityOptionsControllerTest, WithNothingStoredTheRowsReadTheDefaults) {
    // Whole-list equality also fixes the order of the rows, on which the indexes and section
    // numbers in the other tests rest.
    const std::vector<std::string> expected = {
        "Touch ID: ",
        "Connect your Withings watch: ",
        "When inactive: After 5 Minutes",
        "When using other apps: Immediately",
        "Clear clipboard: After 30 Seconds",
        "Password Change Frequency: Never",
        "Auto-destruction: ",
        "Encryption settings: ",
        "Restore default settings: ",
    };
    EXPECT_EQ(rowTexts(), expected);

    auto screen = std::make_shared<SecurityOptionsController>();
    screen->setTitle("Security Options");
    host(screen);
    EXPECT_TRUE(shows("After 5 Minutes"));
    EXPECT_TRUE(shows("Lock Kestrin"));
    screenshot("security-options");
}

TEST_F(SecurityOptionsControllerTest, StoredDelaysAndADeviceWithoutTouchID) {
    // Has to be saved before the rows are built. With no sensor the Touch ID row is left out, so
    // the watch row moves from 1 to 0 and the password frequency from 5 to 4.
    platform::BiometricSettings none;
    none.available = false;
    ASSERT_TRUE(platform::BiometricSettings::save(none));
    // Delays are stored as strings holding seconds, the frequency as a string holding days: "120"
    // reads as 2 minutes and "30" as 1 month. A zero auto-lock time reads as "Never", not as an
    // immediate lock.
    defaults()->setObject(platform::Value("0"), kAutoLockTimeKey);
    defaults()->setObject(platform::Value("120"), kGracePeriodTimeKey);
    defaults()->setObject(platform::Value("30"), PasswordClassMain::kPasswordChangeFrequencyKey);
    const auto texts = rowTexts();
    // Stops the test here if rows are missing, since the lines below index up to 4.
    ASSERT_GE(texts.size(), 5u);
    // The list starts with the tracker.
    EXPECT_EQ(texts[0], "Connect your Withings watch: ");
    EXPECT_EQ(texts[1], "When inactive: Never");
    EXPECT_EQ(texts[2], "When using other apps: After 2 Minutes");
    EXPECT_EQ(texts[4], "Password Change Frequency: 1 month");
}

TEST_F(SecurityOptionsControllerTest, CancellingThePasscodePromptLeavesTouchIDOff) {
    // The login and passcode scenes are registered before the switch is thrown, because turning it
    // on brings up the login prompt.
    LoginScreens::registerStoryboard();
    TriPinScreens::registerScreens();
    auto screen = std::make_shared<SecurityOptionsController>();
    auto navigation = host(screen);
    auto toggle = std::dynamic_pointer_cast<platform::UISwitch>(cellAt(*screen, 0, 0)->accessoryView());
    ASSERT_TRUE(toggle);
    EXPECT_FALSE(toggle->isOn());
    toggle->setOn(true);
    toggle->sendActionsForControlEvents(platform::UIControlEventValueChanged);
    settle(1);
    // The prompt comes wrapped in a navigation controller of its own, so the login screen is found
    // on top of that one and not on the stack that hosts the options.
    auto prompt = std::dynamic_pointer_cast<platform::UINavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(prompt);
    auto login = std::dynamic_pointer_cast<LoginPromptViewController>(prompt->topViewController());
    ASSERT_TRUE(login);
    login->cancelButtonPressed();
    settle(1);
    // Both sides must agree after a cancel: nothing activated in the manager, and the switch, set
    // on above, moved back to off.
    EXPECT_FALSE(TouchIDManager::isTouchIDActivated());
    EXPECT_FALSE(toggle->isOn());
}

TEST_F(SecurityOptionsControllerTest, AutodestructSwitchIsStoredAndFlushed) {
    auto screen = std::make_shared<SecurityOptionsController>();
    host(screen);
    // The auto-destruction switch is in the fifth section (Touch ID present).
    auto toggle = std::dynamic_pointer_cast<platform::UISwitch>(cellAt(*screen, 0, 4)->accessoryView());
    ASSERT_TRUE(toggle);
    toggle->setOn(true);
    toggle->sendActionsForControlEvents(platform::UIControlEventValueChanged);
    // Drops the instances held in memory, so the flag read next has to come from what the switch's
    // action flushed. Without this the check would pass on an unsaved value.
    platform::NSUserDefaults::resetSharedInstances();
    EXPECT_TRUE(defaults()->boolForKey(kSecurityAutodestructKey));
}

TEST_F(SecurityOptionsControllerTest, RestoreDefaultsTouchesItsKeysOnlyAndSurvivesARelaunch) {
    // The values differ from those expected after the reset, for example "600" against "0" for the
    // grace period, so a key that the reset skips shows up as a failure.
    defaults()->setObject(platform::Value("0"), kAutoLockTimeKey);
    defaults()->setObject(platform::Value("600"), kGracePeriodTimeKey);
    defaults()->setBool(false, kIsClearPasswordOptionActivatedKey);
    defaults()->setInteger(0, kClearingPeriodInSecondKey);
    defaults()->setObject(platform::Value("7"), PasswordClassMain::kPasswordChangeFrequencyKey);
    defaults()->setBool(false, kSoundIsActiveKey);
    defaults()->setBool(true, EncFileManagement::kNoAES256Key);
    defaults()->setBool(true, EncFileManagement::kNoHardwareEncryptionKey);
    defaults()->setObject(platform::Value("50"), EncFileManagement::kSettingEncryptionSizeLimitKey);
    // Keys that are not security settings.
    defaults()->setBool(true, kSecurityAutodestructKey);
    defaults()->setInteger(5, kTintColorKey);
    defaults()->synchronize();
    // Index 4 is the clipboard row while Touch ID is listed. With clearing switched off and a
    // period of 0 it reads "Never", which proves the starting point before the reset.
    EXPECT_EQ(rowTexts()[4], "Clear clipboard: Never");

    auto screen = std::make_shared<SecurityOptionsController>();
    host(screen);
    // The restore row stands alone in the last section. Its number is taken from the table, so a
    // section added before it doesn't break the scroll.
    const long last = screen->tableView()->numberOfSections() - 1;
    screen->tableView()->scrollToRowAtIndexPath(platform::NSIndexPath::indexPathForRow(0, last),
                                                platform::UITableViewScrollPosition::Bottom, false);
    settle();
    run("tap Restore default settings");
    // A relaunch reads the file.
    platform::NSUserDefaults::resetSharedInstances();
    // The first six keys must hold the default written by the reset, with its type: the times are
    // strings, the flags booleans. The last two belong to other settings and must keep the values
    // stored above.
    const struct {
        const char* key;
        platform::Value value;
    } cases[] = {
        {kAutoLockTimeKey, platform::Value("360")},
        {kGracePeriodTimeKey, platform::Value("0")},
        {PasswordClassMain::kPasswordChangeFrequencyKey, platform::Value("0")},
        {kSoundIsActiveKey, platform::Value(true)},
        {EncFileManagement::kNoAES256Key, platform::Value(false)},
        {EncFileManagement::kNoHardwareEncryptionKey, platform::Value(false)},
        {kSecurityAutodestructKey, platform::Value(true)},
        {kTintColorKey, platform::Value(5LL)},
    };
    for (const auto& c : cases) EXPECT_EQ(defaults()->objectForKey(c.key), c.value) << c.key;
    // These keys are removed instead of overwritten. Asking for a stored value matters here, as
    // reading a missing boolean gives false and reading a missing integer gives 0, the same as the
    // values set at the start.
    for (const char* removed : {kIsClearPasswordOptionActivatedKey, kClearingPeriodInSecondKey,
                                EncFileManagement::kSettingEncryptionSizeLimitKey}) {
        EXPECT_FALSE(defaults()->hasStoredValue(removed)) << removed;
    }
    // The clipboard row is read again with a new manager, so its text can't come from settings
    // that the earlier instance still holds.
    PasteBaordManager::resetSharedInstance();
    EXPECT_EQ(rowTexts()[4], "Clear clipboard: After 30 Seconds");
    EXPECT_EQ(SettingEncryptionViewController::fileLimitValue(), "");
}

TEST_F(SecurityOptionsControllerTest, RowsOpenTheirScreens) {
    auto screen = std::make_shared<SecurityOptionsController>();
    auto navigation = host(screen);
    // The section numbers hold with Touch ID listed: it takes section 0, the watch 1, the two lock
    // delays 2, clipboard and password frequency 3, auto-destruction 4 and encryption 5. The last
    // field is text expected on the opened screen, not its title.
    const struct {
        const char* row;
        long section;
        long index;
        const char* shown;
    } cases[] = {{"When inactive", 2, 0, "After how much time of inactivity"},
                 {"When using other apps", 2, 1, "Change this setting only"},
                 {"Password Change Frequency", 3, 1, "How often would you like"},
                 {"Encryption settings", 5, 0, "AES 256 Encryption"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        screen->tableView()->scrollToRowAtIndexPath(platform::NSIndexPath::indexPathForRow(c.index, c.section),
                                                    platform::UITableViewScrollPosition::Middle, false);
        settle();
        run(std::string("tap ") + c.row);
        EXPECT_EQ(navigation->viewControllers().size(), 2u);
        EXPECT_TRUE(shows(c.shown)) << screenText();
        // Goes back to the options, so the next case starts from a stack of one and its count of 2
        // again means a single push.
        navigation->popViewControllerAnimated(false);
        settle(1);
    }
}

}  // namespace
}  // namespace kestrin
