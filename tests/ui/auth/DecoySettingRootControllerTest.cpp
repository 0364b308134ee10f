/*
 * Exercises the decoy settings from switch to store: turning the decoy on, changing its code, a
 * failed change and turning it off. Each test starts from the category fixture's unlocked vault,
 * with the settings root in a navigation controller. Flipping the switch on pushes a code screen,
 * and a finished code entry returns to the root. The results are read from the key file, the decoy
 * password slot and the count of decoy categories, not just from the screen.
 */
#include <filesystem>

#include "crypto/DataKeyFactory.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIWindow.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/PasswordClassFake.h"
#include "store/Vault.h"
#include "tests/ui/auth/CategoryScreenFixture.h"
#include "ui/auth/ChangeDecoyPasswordCell.h"
#include "ui/auth/DecoySettingRootController.h"
#include "ui/auth/SettingLoginFakeController.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// The decoy settings in a navigation controller on an unlocked vault whose
// main passcode is the PIN "2468".
class DecoySettingRootControllerTest : public CategoryScreenTest {
protected:
    void SetUp() override {
        CategoryScreenTest::SetUp();
        root = std::make_shared<DecoySettingRootController>();
        navigation = std::make_shared<platform::UINavigationController>(root);
        // The base class has already shown its host in a window. That one is released before the
        // navigation controller gets its own.
        window.reset();
        window = showInWindow(navigation);
        settle();
    }
    std::shared_ptr<platform::UIAlertController> alert() const {
        // Starts at the window's root controller, so with nothing presented the cast fails and the
        // answer is null.
        std::shared_ptr<platform::UIViewController> top = window->rootViewController();
        while (top && top->presentedViewController()) top = top->presentedViewController();
        return std::dynamic_pointer_cast<platform::UIAlertController>(top);
    }
    void flipSwitch(bool on) {
        root->switchButton()->setOn(on);
        // Setting the switch from code sends no action in UIKit, so the handler is called by hand
        // after the new state is in place.
        root->decoyPasscodeActivationChanged();
        settle(0.5);
    }
    std::shared_ptr<SettingLoginFakeController> codeScreen() const {
        // Null while the settings root is on top, so this also tells whether a code is being asked
        // for.
        return std::dynamic_pointer_cast<SettingLoginFakeController>(navigation->topViewController());
    }
    static size_t decoyCategories() {
        auto decoy = ContextManagement::sharedInstance()->availableFakeContext();
        // Counts 0 when no decoy store is available, as well as when it is empty.
        return decoy ? ContextManagement::sharedInstance()->categoryCountInContext(*decoy, nullptr) : 0;
    }
    void setUpDecoy(const std::string& code) {
        // Types the code and its repetition, then waits a second for the store to be made and the
        // root to return.
        flipSwitch(true);
        ASSERT_TRUE(codeScreen());
        typePin(code, 0);
        typePin(code, 0);
        settle(1);
    }

    std::shared_ptr<DecoySettingRootController> root;
    std::shared_ptr<platform::UINavigationController> navigation;
};

TEST_F(DecoySettingRootControllerTest, TurningItOnRefusesTheMainCodeThenCreatesTheDecoyStore) {
    EXPECT_FALSE(root->switchButton()->isOn());
    EXPECT_FALSE(root->changeCell()->isUserInteractionEnabled()) << "no change while off";
    picture("decoy-settings-off.png");
    flipSwitch(true);
    ASSERT_TRUE(codeScreen());
    EXPECT_FALSE(codeScreen()->isAskingCurrentCode());
    // "2468" is the main passcode. A decoy with the same code could not be told apart from the
    // real vault at login, so it is refused after the first entry.
    typePin(kPasscode, 0);
    ASSERT_NE(screenText().find("The password is already set as Main Password"), std::string::npos) << screenText();
    run("tap OK");
    // The refusal comes before anything is written. The code screen stays usable, so the next
    // entry starts a new attempt on it.
    EXPECT_FALSE(fs::exists(EncFileManagement::fileAppFakeKeys()));

    typePin("1357", 0);
    typePin("1357", 0);
    settle(1);
    EXPECT_EQ(navigation->topViewController(), root) << "back at the root";
    EXPECT_TRUE(root->switchButton()->isOn());
    EXPECT_TRUE(root->changeCell()->isUserInteractionEnabled());
    EXPECT_TRUE(fs::exists(EncFileManagement::fileAppFakeKeys()));
    EXPECT_GT(decoyCategories(), 0u) << "the decoy store has its default categories";
    EXPECT_TRUE(PasswordClass::fakePassword()->isPasswordGood(std::string("1357"), std::nullopt));
    picture("decoy-settings-on.png");
}

TEST_F(DecoySettingRootControllerTest, AChangeAsksTheCurrentCodeAndKeepsTheContent) {
    setUpDecoy("1357");
    const size_t categories = decoyCategories();
    // Row 0 of section 1 is the change row. It is selected through the table's delegate method
    // rather than by a tap on its text.
    root->tableViewDidSelectRowAtIndexPath(*root->tableView(), platform::NSIndexPath::indexPathForRow(0, 1));
    settle(0.5);
    ASSERT_TRUE(codeScreen());
    EXPECT_TRUE(codeScreen()->isAskingCurrentCode());
    picture("decoy-code-current.png");
    // The default wait covers the refusal of a wrong code, so the right one can follow on the same
    // screen.
    typePin("0000");
    EXPECT_TRUE(codeScreen()->isAskingCurrentCode()) << "a wrong current code goes no further";
    // This wait is for the step from the current code to the new one; the next entry would
    // otherwise reach the wrong step.
    typePin("1357", 0.3);
    EXPECT_FALSE(codeScreen()->isAskingCurrentCode());
    typePin("8642", 0);
    typePin("8642", 0);
    settle(1);
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_TRUE(PasswordClass::fakePassword()->isPasswordGood(std::string("8642"), std::nullopt));
    EXPECT_FALSE(PasswordClass::fakePassword()->isPasswordGood(std::string("1357"), std::nullopt));
    EXPECT_EQ(decoyCategories(), categories) << "the content stays";
}

TEST_F(DecoySettingRootControllerTest, AFailedResealIsReportedAndTheSwitchShowsTheRealState) {
    setUpDecoy("1357");
    root->tableViewDidSelectRowAtIndexPath(*root->tableView(), platform::NSIndexPath::indexPathForRow(0, 1));
    settle(0.5);
    typePin("1357", 0.3);
    // Makes every key file write fail as if the disk were full. It goes in only now, because
    // setUpDecoy needs a working writer to create the decoy.
    Vault::app()->dataKeys()->setKeyFileWriter([](const fs::path&, const platform::Bytes&, platform::Error* error) {
        return platform::fail(error, platform::Error(platform::NSPOSIXErrorDomain, ENOSPC));
    });
    typePin("8642", 0);
    typePin("8642", 0);
    // Taken out again before the checks, since the writer sits on the shared vault object. The
    // second entry's wait is long enough for the failing write to have been tried.
    Vault::app()->dataKeys()->setKeyFileWriter(nullptr);
    settle(1);
    EXPECT_NE(screenText().find(SettingLoginFakeController::kChangeFailedMessage), std::string::npos) << screenText();
    EXPECT_TRUE(PasswordClass::fakePassword()->isPasswordGood(std::string("1357"), std::nullopt));
    // Compares the switch with the password slot instead of a fixed value, so what counts is that
    // the two agree after the failure.
    EXPECT_EQ(root->switchButton()->isOn(), PasswordClass::fakePassword()->isFakeSafeAvailable());
}

TEST_F(DecoySettingRootControllerTest, TurningItOffRemovesTheStoreAndItsKeyFile) {
    setUpDecoy("1357");
    ASSERT_TRUE(fs::exists(EncFileManagement::fileAppFakeKeys()));
    flipSwitch(false);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message().value_or(""), DecoySettingRootController::kTurnOffMessage);
    picture("decoy-settings-turn-off.png");
    // Cancelling must turn the switch back on, as the flip had already moved it before the
    // question was answered.
    run("tap Cancel");
    EXPECT_TRUE(root->switchButton()->isOn());
    flipSwitch(false);
    run("tap Continue");
    // The key file is not expected to be gone at once, so the test polls for its removal and only
    // then checks the switch and the password slot.
    EXPECT_TRUE(waitFor([] { return !fs::exists(EncFileManagement::fileAppFakeKeys()); }));
    settle(1);
    EXPECT_FALSE(root->switchButton()->isOn());
    EXPECT_FALSE(PasswordClass::fakePassword()->isFakeSafeAvailable());
    EXPECT_FALSE(PasswordClass::fakePassword()->hasFakeSafePasswordCode());
}

}  // namespace
}  // namespace kestrin::test
