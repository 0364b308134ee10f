/*
 * Checks the free-text password screen in its unlock, set-up and collecting modes. Text reaches
 * the field by the terminal or straight through the field, passwordValidated submits it, and the
 * answer shows up as delegate events, as the try count or as the field's own state. The stored
 * passcode begins and ends with a blank, so trimming anywhere along the way would make the unlock
 * test fail. A wrong try is followed by a shake, which the tests wait out before they read the
 * count or try again.
 */
#include "ui/auth/LoginLongPasswordViewController.h"

#include "platform/uikit/UIButton.h"
#include "tests/ui/auth/LoginScreenFixture.h"
#include "ui/auth/LoginPasswordField.h"

namespace kestrin::test {
namespace {

// The long password screen over a real key file whose main passcode has
// blanks in it; text is typed through the terminal's `type` command.
class LoginLongPasswordViewControllerTest : public LoginScreenTest {
protected:
    static constexpr const char* kPassword = " long pass phrase ";

    void SetUp() override {
        LoginScreenTest::SetUp();
        ASSERT_TRUE(PasswordClass::mainPassword()->setPasswordForTheFirstTime(
            std::string(kPassword), std::string(PasswordTypes::kLongPassword), "", "", "", ""));
    }
    void TearDown() override {
        // Lets go of the screen before the base class drops the window and resets the stores.
        longPassword.reset();
        LoginScreenTest::TearDown();
    }
    void showPasswordScreen(int mode = LoginController::Unlock, bool dark = false) {
        // The base class's showPinScreen accepts nothing but the digit screen, so this one does
        // the same steps for the long password type. Mode, colours and delegate are set before the
        // window shows it.
        longPassword = std::dynamic_pointer_cast<LoginLongPasswordViewController>(
            LoginScreens::loginControllerForPasswordType(std::string(PasswordTypes::kLongPassword)));
        ASSERT_TRUE(longPassword);
        longPassword->setMode(mode);
        longPassword->setIsDarkMode(dark);
        longPassword->setDelegate(delegate);
        window = showInWindow(longPassword);
        settle();
    }
    void submit(const std::string& text) {
        run("type " + text);
        // Submits by calling the controller, without going through the Done button.
        longPassword->passwordValidated();
        settle();
    }

    std::shared_ptr<LoginLongPasswordViewController> longPassword;
};

TEST_F(LoginLongPasswordViewControllerTest, TheTextAsTypedUnlocksAndAWrongTryEmptiesTheFieldKeepingTheKeyboard) {
    showPasswordScreen();
    auto field = longPassword->passwordField();
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_FALSE(longPassword->doneButton()->isEnabled());
    // The same words as the passcode without the outer blanks, so this must count as a wrong try.
    submit("long pass phrase");
    EXPECT_TRUE(delegate->events.empty()) << "without its blanks the passcode is another one";
    EXPECT_TRUE(field->text().empty());
    EXPECT_FALSE(longPassword->doneButton()->isEnabled());
    EXPECT_TRUE(field->isFirstResponder());
    settle(LoginLongPasswordViewController::kShakeDuration);
    EXPECT_EQ(longPassword->triesCount(), 1);
    // Set on the field directly, so the outer blanks do not depend on how a terminal command is
    // parsed.
    field->setText(kPassword);
    longPassword->passwordValidated();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{std::string("authenticated:") + kPassword}));
    // The screen only reports the accepted text. It is the recording delegate that logs in with
    // it, as logsIn is true by default.
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
}

TEST_F(LoginLongPasswordViewControllerTest, TheThirdWrongTryTakesTheKeyboardDown) {
    showPasswordScreen();
    for (int i = 0; i < 3; ++i) {
        submit("wrong");
        // Each shake has to end before the next try is typed.
        settle(LoginLongPasswordViewController::kShakeDuration);
    }
    EXPECT_FALSE(longPassword->passwordField()->isFirstResponder());
    EXPECT_TRUE(longPassword->loginLockedViewController());
}

TEST_F(LoginLongPasswordViewControllerTest, AnEmptyPasswordIsRefusedOnlyAtSetUpAndBlanksAreKept) {
    showPasswordScreen(LoginController::Setup);
    longPassword->passwordValidated();
    EXPECT_NE(screenText().find("Password can't be empty!"), std::string::npos) << screenText();
    run("tap OK");
    // The refused empty entry must leave the screen at the first of the two entries.
    EXPECT_FALSE(longPassword->isConfirmation());
    // Typed on the keyboard: three blanks.
    longPassword->passwordField()->insertText("   ");
    longPassword->passwordValidated();
    EXPECT_TRUE(longPassword->isConfirmation());
    EXPECT_NE(screenText().find("Confirm your passcode"), std::string::npos);
    EXPECT_TRUE(longPassword->passwordField()->text().empty());
    longPassword->passwordField()->insertText("   ");
    longPassword->passwordValidated();
    // The event is "setup:" followed by the three blanks: they count as a password and are passed
    // on unchanged.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"setup:   "}));
}

TEST_F(LoginLongPasswordViewControllerTest, TheFieldIsSecretAndRefusesCopy) {
    showPasswordScreen();
    auto field = longPassword->passwordField();
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_EQ(field->autocorrectionType(), platform::UITextAutocorrectionType::No);
    // Secret text may come in from the pasteboard but not go out to it, so copy and cut are
    // refused while paste stays allowed.
    EXPECT_FALSE(field->canPerformAction("copy:"));
    EXPECT_FALSE(field->canPerformAction("cut:"));
    EXPECT_TRUE(field->canPerformAction("paste:"));
    run("type secret words");
    EXPECT_EQ(screenText().find("secret"), std::string::npos) << "typed text is masked on screen";
}

TEST_F(LoginLongPasswordViewControllerTest, CollectingHandsTheTextOverAndCancelEmptiesTheFieldFirst) {
    showPasswordScreen(LoginController::Collect);
    submit("backup words");
    // The collected text is handed over after a delay, so the event is looked for once that has
    // passed.
    settle(LoginLongPasswordViewController::kHandOverDelay);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"entered:backup words"}));
    // The next screen reports to the same delegate, so the earlier event has to go first.
    delegate->events.clear();
    showPasswordScreen(LoginController::Setup);
    run("type half");
    run("tap Cancel");
    EXPECT_TRUE(longPassword->passwordField()->text().empty());
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"cancel"}));
}

}  // namespace
}  // namespace kestrin::test
