// The generator screen: a new password at each showing, told to the host;
// the slider's steps, the switches, Copy and Done.

#include <gtest/gtest.h>

#include "browser/PasswordCheckerManager.h"
#include "ui/browser/PasswordGeneratorController.h"
#include "ui/browser/PasswordGeneratorControllerDelegate.h"
#include "browser/PasswordGeneratorManager.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UISwitch.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

// Writes down the calls of the generator in the order they arrive. The passwords of the change
// reports are kept in a list of their own, so a test can count regenerations without reading the
// events.
class RecordingHost : public PasswordGeneratorControllerDelegate {
public:
    void PasswordGeneratorPasswordDidChangeTo(PasswordGeneratorController&, const std::string& password,
                                              const void* image) override {
        events.push_back("changed");
        shown.push_back(password);
        // Runs at each change report, so every test that opens the generator also checks that no
        // image is passed.
        EXPECT_EQ(image, nullptr);
    }
    void passwordGeneratorDidChoosePassword(PasswordGeneratorController&, const std::string& password) override {
        // The password is part of the entry, so one comparison covers both the order and the
        // value.
        events.push_back("chose " + password);
    }
    void PasswordGeneratorDismissWithoutChange(PasswordGeneratorController&) override { events.push_back("dismiss"); }

    std::vector<std::string> events;
    std::vector<std::string> shown;
};

class PasswordGeneratorControllerTest : public UIKitTestCase {
protected:
    // Shows the generator inside a navigation controller, the way a host would. The first password
    // is made during this showing, so a setting meant to affect it has to be stored in the manager
    // beforehand.
    void open() {
        host = std::make_shared<RecordingHost>();
        generator = std::make_shared<PasswordGeneratorController>();
        generator->setDelegate(host);
        root = std::make_shared<platform::UIViewController>();
        showInWindow(root);
        root->presentViewController(std::make_shared<platform::UINavigationController>(generator), false);
        settle(1);
    }
    // The settings live in this shared manager and not in the controller, which is why tests can
    // set them before opening and read them back afterwards.
    static std::shared_ptr<PasswordGeneratorManager> manager() { return PasswordGeneratorManager::sharedInstance(); }
    // Calls the change handler directly after moving the slider, so one call stands for one slider
    // event.
    void slideTo(float value) {
        generator->passwordStrenghSlider()->setValue(value);
        generator->sliderValueChanged();
    }

    std::shared_ptr<RecordingHost> host;
    std::shared_ptr<PasswordGeneratorController> generator;
    std::shared_ptr<platform::UIViewController> root;
};

TEST_F(PasswordGeneratorControllerTest, EachShowingGeneratesAPasswordWithItsStrengthAndTellsTheHost) {
    manager()->setCurrentPasswordGeneratorNbChar(12);
    open();
    // Exactly one report: showing the screen must not generate twice.
    ASSERT_EQ(host->events, std::vector<std::string>{"changed"});
    const std::string password = generator->lastGeneratedPassword();
    EXPECT_EQ(password.size(), 12u);
    EXPECT_EQ(generator->passwordLabel()->text(), password);
    // The password is random, so the expected strength is computed from it here instead of being a
    // fixed text.
    const int level = PasswordCheckerManager::securityLevelForPassword(password);
    EXPECT_EQ(generator->passwordStrenghLabel()->text(), PasswordCheckerManager::securityLevelDescription(level));
    EXPECT_EQ(generator->passwordAssociatedImageFile(), PasswordCheckerManager::getSecurityIconForSecurityLevel(level));
    // The slider counts ten steps for each character: 12 characters put it at 120.
    EXPECT_EQ(generator->passwordStrenghSlider()->value(), 120.f);
    EXPECT_EQ(generator->preferredContentSize().width, 320);
    EXPECT_EQ(generator->preferredContentSize().height, 226);
}

TEST_F(PasswordGeneratorControllerTest, EveryWholeSliderStepRegeneratesAndTenStepsChangeTheLength) {
    manager()->setCurrentPasswordGeneratorNbChar(12);
    open();
    // The rows depend on each other: whether a value regenerates is judged against the row before.
    // The whole part of the value decides, and a tenth of it is the length, so 129.9 still gives
    // 12 and 130 gives 13, while 30 would give 3 and is raised to 5.
    struct Step {
        float value;
        bool regenerates;
        long length;
    } steps[] = {
        {120.0f, true, 12},   // the first event after opening stores a length
        {120.5f, false, 12},  // the same whole step
        {121.0f, true, 12},  {129.9f, true, 12}, {130.0f, true, 13},
        {30.0f, true, 5},     // below the minimum reads back as 5
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.value);
        const size_t before = host->shown.size();
        slideTo(s.value);
        // The host hears of each new password once, so the growth of its list shows whether this
        // step regenerated.
        EXPECT_EQ(host->shown.size(), before + (s.regenerates ? 1 : 0));
        EXPECT_EQ(manager()->currentPasswordGeneratorNbChar(), s.length);
        EXPECT_EQ(static_cast<long>(generator->lastGeneratedPassword().size()), s.length);
    }
}

TEST_F(PasswordGeneratorControllerTest, SwitchesAreStoredAtOnceAndTheNextPasswordHonoursThem) {
    open();
    generator->uppercaseSwitch()->setOn(false);
    generator->lowercaseSwitch()->setOn(false);
    generator->symbolSwitch()->setOn(false);
    // One call stores all four switches. The numeric one was not touched, so the check below also
    // relies on it being on when the screen opens.
    generator->switchValueChanged();
    EXPECT_FALSE(manager()->currentPasswordGeneratorUppercase());
    EXPECT_FALSE(manager()->currentPasswordGeneratorLowercase());
    EXPECT_TRUE(manager()->currentPasswordGeneratorNumeric());
    EXPECT_FALSE(manager()->currentPasswordGeneratorSymbol());
    // No character outside the digits is found, so the password made by the switch change already
    // follows the new settings.
    EXPECT_EQ(generator->lastGeneratedPassword().find_first_not_of("0123456789"), std::string::npos);

    // All off: question marks, never an empty password.
    generator->numericSwitch()->setOn(false);
    generator->switchValueChanged();
    // Needed beside the next check, which an empty password would pass as well.
    EXPECT_FALSE(generator->lastGeneratedPassword().empty());
    EXPECT_EQ(generator->lastGeneratedPassword().find_first_not_of('?'), std::string::npos);
}

// A second password is generated first, so a copy of the one made at opening would not pass.
TEST_F(PasswordGeneratorControllerTest, CopyPutsThePasswordOnShowOnThePasteboard) {
    open();
    generator->regeneratePressed();
    generator->copyPressed();
    EXPECT_EQ(platform::UIPasteboard::generalPasteboard()->string(), generator->lastGeneratedPassword());
}

// Done reports the choice but leaves the closing to the host, so the test dismisses the screen
// itself. The dismissal report then arrives even though a password was chosen; a host must not
// take it as a cancellation.
TEST_F(PasswordGeneratorControllerTest, DoneSendsThePasswordOnShowThenTheDismissal) {
    open();
    const std::string shown = generator->lastGeneratedPassword();
    generator->doneButtonPressed();
    root->dismissViewControllerAnimated(false);
    settle(1);
    ASSERT_EQ(host->events.size(), 3u);
    EXPECT_EQ(host->events[1], "chose " + shown);
    EXPECT_EQ(host->events[2], "dismiss");
}

}  // namespace
}  // namespace kestrin::test
