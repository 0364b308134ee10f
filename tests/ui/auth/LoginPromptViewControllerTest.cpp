/*
 * Covers the prompt that asks for the passcode again while the vault is already unlocked. Each
 * test stores a passcode, presents the prompt over a plain host screen and ends it by a typed
 * code, by recovery through the security questions, by Cancel or by the closing notification. The
 * delegate and the completion block write to one shared list, so a single comparison checks who
 * was told, what they were told and in which order.
 */
#include "auth/TouchIDManager.h"
#include "common/DoorNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/auth/LoginScreenFixture.h"
#include "ui/auth/LoginPromptViewController.h"
#include "ui/auth/SecretQuestionsViewController.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Its list is null until presentPrompt assigns one, so it must not be called before that.
class RecordingPromptDelegate : public LoginPromptViewControllerDelegate {
public:
    void userDidAuthenticateToLoginPromptWithPassword(const std::string& password) override {
        events->push_back("delegate:" + password);
    }
    void userDidCancelLoginPrompt() override { events->push_back("delegate:cancel"); }
    std::shared_ptr<std::vector<std::string>> events;
};

// The prompt presented over a plain screen on a device whose main passcode
// "2468" (PIN) was set up by the login core; the vault is unlocked, as it is
// whenever the prompt is shown.
class LoginPromptViewControllerTest : public LoginScreenTest {
protected:
    void presentPrompt(bool withDelegate = true) {
        // Works only after setUpMainPasscode has stored the code, so each test calls that first.
        ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(kPasscode));
        host = std::make_shared<platform::UIViewController>();
        window = showInWindow(host);
        navigation = LoginPromptViewController::instantiateFromStoryboard();
        ASSERT_TRUE(navigation);
        // The storyboard hands back a navigation controller, and the prompt is the screen on top
        // of it.
        prompt = std::dynamic_pointer_cast<LoginPromptViewController>(navigation->topViewController());
        ASSERT_TRUE(prompt);
        promptDelegate->events = events;
        if (withDelegate) prompt->setDelegate(promptDelegate);
        // The block holds its own shared pointer to the list. A missing password is written as
        // "nil", so a cancelled prompt reads "block:NO:nil".
        prompt->setCompletionBlock([events = events](bool ok, const std::optional<std::string>& password) {
            events->push_back(std::string("block:") + (ok ? "YES:" : "NO:") + password.value_or("nil"));
        });
        host->presentViewController(navigation, false);
        settle();
    }
    bool promptShown() const { return host->presentedViewController() != nullptr; }
    void typePin(const std::string& code) {
        for (char digit : code) run(std::string("tap ") + digit);
        // Waits for the check and for the shake of a wrong code, so that the try is counted and
        // another code can follow directly.
        settle(LoginDigitViewController::kSubmitDelay + LoginDigitViewController::kShakeDuration);
    }

    std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<RecordingPromptDelegate> promptDelegate = std::make_shared<RecordingPromptDelegate>();
    std::shared_ptr<platform::UIViewController> host;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<LoginPromptViewController> prompt;
};

TEST_F(LoginPromptViewControllerTest, ATypedPasscodeGoesToTheDelegateThenTheBlockAndClosesThePrompt) {
    setUpMainPasscode(false);
    // Touch ID is switched on so that its absence from the prompt is the prompt's own doing.
    ASSERT_TRUE(TouchIDManager::activateTouchIDWithPassword(kPasscode));
    presentPrompt();
    ASSERT_TRUE(prompt->loginController());
    EXPECT_TRUE(prompt->loginController()->isDarkMode());
    auto touchID = prompt->loginController()->touchIDButton();
    // It does not matter how the button is withheld: absent, hidden and disabled all pass.
    EXPECT_TRUE(!touchID || touchID->isHidden() || !touchID->isEnabled()) << "the passcode must be typed";
    EXPECT_EQ(screenText().find("Touch ID"), std::string::npos) << screenText();
    picture("login-prompt-pin.png");
    typePin(kPasscode);
    EXPECT_EQ(*events, (std::vector<std::string>{"delegate:2468", "block:YES:2468"}));
    // The answers are reported before the prompt has gone, so its closing gets time to finish.
    settle(1);
    EXPECT_FALSE(promptShown());
}

TEST_F(LoginPromptViewControllerTest, TheDecoyCodeIsAWrongCodeThere) {
    setUpMainPasscode(false);
    ASSERT_TRUE(PasswordClass::fakePassword()->setPasswordForTheFirstTime(
        std::string("1357"), std::string(PasswordTypes::kFourDigit), "", "", "", ""));
    presentPrompt();
    typePin("1357");
    EXPECT_TRUE(events->empty());
    EXPECT_EQ(prompt->loginController()->triesCount(), 1);
    // On the main lock screen an accepted decoy code turns this flag on. Here it must stay off,
    // with the try counted as wrong.
    EXPECT_FALSE(ContextManagement::sharedInstance()->fakeSafeState());
    EXPECT_TRUE(promptShown());
}

TEST_F(LoginPromptViewControllerTest, APasscodeRecoveredThroughTheQuestionsReportsLikeATypedOne) {
    setUpMainPasscode(true);
    presentPrompt(false);
    // Using up the allowed wrong codes is what brings up the security questions.
    for (int i = 0; i < LoginController::kWrongCodeLimit; ++i) typePin("1111");
    ASSERT_TRUE(prompt->secretQuestionsViewController());
    settle(0.3);
    EXPECT_NE(screenText().find("First pet?"), std::string::npos) << screenText();
    picture("login-prompt-questions.png");
    // Rex and Lyon are the answers setUpMainPasscode(true) stored, given in the order of their
    // questions.
    run("type Rex");
    run("return");
    run("type Lyon");
    run("return");
    // "2468" was not typed in this test: the right answers recover it. There is no delegate line
    // because presentPrompt(false) set none.
    EXPECT_EQ(*events, (std::vector<std::string>{"block:YES:2468"}));
}

TEST_F(LoginPromptViewControllerTest, CancelAndTheClosingDoorEndThePrompt) {
    setUpMainPasscode(false);
    presentPrompt();
    run("tap Cancel");
    EXPECT_EQ(*events, (std::vector<std::string>{"delegate:cancel", "block:NO:nil"}));
    settle(1);
    EXPECT_FALSE(promptShown());

    events->clear();
    // Builds a new host, window and prompt, since the first prompt has been closed. The list is
    // the same one, hence the clear before it.
    presentPrompt();
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kLockDoorWillCloseNotification, nullptr);
    // Read without letting any time pass, so both the report and the closing must happen while the
    // notification is being posted.
    EXPECT_EQ(*events, (std::vector<std::string>{"block:NO:nil"})) << "the delegate hears nothing";
    EXPECT_FALSE(promptShown()) << "closed at once";
}

}  // namespace
}  // namespace kestrin::test
