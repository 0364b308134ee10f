/*
 * Checks the encryption settings: two protection switches and the size limit for attached files,
 * each with its stored value and the alert it raises. A test opens the screen, changes a control,
 * sends its event and then compares the defaults, the control and the presented alert. The keys
 * are negative, so a switch that is on goes with a stored false. Two tests also ask the vault's
 * file store, to prove that the setting has its effect there.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITextField.h"
#include "store/Vault.h"
#include "ui/settings/SettingEncryptionViewController.h"
#include "store/EncFileManagement.h"
#include "tests/ui/settings/SettingsTabTestCase.h"

namespace kestrin {
namespace {

class SettingEncryptionViewControllerTest : public test::SettingsTabTestCase {
protected:
    // Must run before the other helpers, which use the screen and navigation controller kept here.
    // The title is set by hand because no settings row opens the screen in these tests.
    std::shared_ptr<SettingEncryptionViewController> open() {
        screen_ = std::make_shared<SettingEncryptionViewController>();
        screen_->setTitle("Encryption settings");
        navigation_ = host(screen_);
        return screen_;
    }
    // Gives null when nothing is presented, and also when the presented screen is not an alert, so
    // the result serves as a check for "no alert".
    std::shared_ptr<platform::UIAlertController> alert() const {
        return std::dynamic_pointer_cast<platform::UIAlertController>(navigation_->presentedViewController());
    }
    // Needed between two steps: an alert left up would be taken for the one raised by the next
    // change.
    void dismissAlert() {
        navigation_->dismissViewControllerAnimated(false);
        settle(1);
    }
    template <class T>
    std::shared_ptr<T> accessory(long section) {
        // Takes the first row of the section. Sections 0 and 1 hold switches and section 2 the
        // text field; asking for the wrong type gives null.
        return std::dynamic_pointer_cast<T>(cellAt(*screen_, 0, section)->accessoryView());
    }

    std::shared_ptr<SettingEncryptionViewController> screen_;
    std::shared_ptr<platform::UINavigationController> navigation_;
};

TEST_F(SettingEncryptionViewControllerTest, NothingStoredShowsBothProtectionsOnAndNoLimit) {
    open();
    EXPECT_TRUE(accessory<platform::UISwitch>(0)->isOn());
    EXPECT_TRUE(accessory<platform::UISwitch>(1)->isOn());
    EXPECT_EQ(accessory<platform::UITextField>(2)->text(), "");
    EXPECT_TRUE(shows("Limit above which attached files are not encrypted"));
    screenshot("encryption-settings");
    // Without a limit the store encrypts every file, whatever its size.
    EXPECT_TRUE(Vault::app()->files()->AES256EncryptionActiveForFileSize(int64_t{1} << 40));
}

TEST_F(SettingEncryptionViewControllerTest, TheLimitTypedIsCheckedStoredAndWarnedAbout) {
    // The cases run in order on one screen and build on each other. The warning starts between 20
    // and 21, and 21 is stored all the same; a refused entry stores nothing. The last case leaves
    // a limit of 5 for the checks after the loop.
    const struct {
        const char* typed;
        const char* stored;  // nullptr: the earlier value stays
        const char* message; // nullptr: no alert
    } cases[] = {
        {"0", nullptr, SettingEncryptionViewController::kValueIncorrectMessage},
        {"abc", nullptr, SettingEncryptionViewController::kValueIncorrectMessage},
        {"-4", nullptr, SettingEncryptionViewController::kValueIncorrectMessage},
        {"12x", nullptr, SettingEncryptionViewController::kValueIncorrectMessage},
        {"20", "20", nullptr},
        {"21", "21", SettingEncryptionViewController::kLargeLimitMessage},
        {"5", "5", nullptr},
    };
    // Gives the refused entries at the start something to fall back on: after "0" or "abc" both
    // the defaults and the field must show "8".
    defaults()->setObject(platform::Value("8"), EncFileManagement::kSettingEncryptionSizeLimitKey);
    open();
    std::string expected = "8";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto field = accessory<platform::UITextField>(2);
        ASSERT_TRUE(field);
        field->setText(c.typed);
        // Setting the text from code doesn't end the editing, so the event that makes the screen
        // check the entry is sent by hand.
        field->sendActionsForControlEvents(platform::UIControlEventEditingDidEnd);
        settle(1);
        if (c.stored) expected = c.stored;
        EXPECT_EQ(defaults()->objectForKey(EncFileManagement::kSettingEncryptionSizeLimitKey),
                  platform::Value(expected));
        // An accepted entry stays as typed, while a refused one is replaced by the value still
        // stored.
        EXPECT_EQ(field->text(), c.stored ? std::string(c.typed) : expected);
        if (c.message) {
            ASSERT_TRUE(alert());
            EXPECT_EQ(alert()->title(), std::optional<std::string>("Notice"));
            EXPECT_EQ(alert()->message(), std::optional<std::string>(c.message));
            dismissAlert();
        } else {
            EXPECT_FALSE(alert());
        }
    }
    // The store applies the limit typed.
    EXPECT_FALSE(Vault::app()->files()->AES256EncryptionActiveForFileSize(5 << 20));
    EXPECT_TRUE(Vault::app()->files()->AES256EncryptionActiveForFileSize((5 << 20) - 1));
}

TEST_F(SettingEncryptionViewControllerTest, EachSwitchStoresTheOppositeAndShowsTheNotice) {
    const struct {
        long section;
        const char* key;
    } cases[] = {{0, EncFileManagement::kNoHardwareEncryptionKey}, {1, EncFileManagement::kNoAES256Key}};
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto toggle = accessory<platform::UISwitch>(c.section);
        ASSERT_TRUE(toggle);
        // Off comes first because the switches start on with nothing stored. It must store true,
        // since the key says that the protection is not wanted.
        toggle->setOn(false);
        toggle->sendActionsForControlEvents(platform::UIControlEventValueChanged);
        settle(1);
        EXPECT_TRUE(defaults()->boolForKey(c.key));
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->message(),
                  std::optional<std::string>(SettingEncryptionViewController::kNewItemsMessage));
        dismissAlert();
        toggle->setOn(true);
        toggle->sendActionsForControlEvents(platform::UIControlEventValueChanged);
        settle(1);
        EXPECT_FALSE(defaults()->boolForKey(c.key));
        // Clears what the second change presented, so the next case's alert is its own.
        dismissAlert();
    }
}

}  // namespace
}  // namespace kestrin
