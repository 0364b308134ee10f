/*
 * Walks through a change of the unlock code from a PIN to a pattern: once to the end, once with a
 * key file that cannot be written, and once cut short by the closing door. The steps have a fixed
 * order: prove the old code, choose the lock type, enter the new code, answer the offer of secret
 * questions, then the offer of Touch ID. Each test finishes by asking the password store which
 * code opens the vault, because the screen alone would not show what was kept.
 */
#include "auth/TouchIDManager.h"
#include "common/DoorNotifications.h"
#include "crypto/DataKeyFactory.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIWindow.h"
#include "store/PasswordClassFake.h"
#include "store/Vault.h"
#include "tests/ui/auth/CategoryScreenFixture.h"
#include "tests/ui/auth/TypedCodeScreenStandIn.h"
#include "ui/auth/LoginPromptViewController.h"
#include "ui/auth/SecretQuestionsViewController.h"
#include "ui/auth/SettingLoginController.h"

namespace kestrin::test {
namespace {

// The change of the unlock code on an unlocked vault whose main passcode is
// the PIN "2468" with questions, and whose decoy code is the PIN "1357". The
// pattern screen is a typed-code stand-in.
class SettingLoginControllerTest : public CategoryScreenTest {
protected:
    // The pattern scene is registered before any test can open it, and both codes are stored
    // before the settings screen is shown. A failed ASSERT here keeps the test body from running
    // on a half-prepared vault.
    void SetUp() override {
        CategoryScreenTest::SetUp();
        platform::UIStoryboard::registerScene(LoginController::kStoryboardName, PasswordTypes::kPatternLock,
                                              [](platform::UIStoryboard&) {
                                                  return std::make_shared<TypedCodeScreenStandIn>();
                                              });
        ASSERT_TRUE(MainPasswordRecoveryAvailable());
        ASSERT_TRUE(PasswordClass::fakePassword()->setPasswordForTheFirstTime(
            std::string("1357"), std::string(PasswordTypes::kFourDigit), "", "", "", ""));
        settings = std::make_shared<SettingLoginController>();
        // Releases the window already held by the fixture before the settings screen gets its own.
        window.reset();
        window = showInWindow(std::make_shared<platform::UINavigationController>(settings));
        settle();
    }
    // Stores the main passcode together with its two questions and answers, and returns whether
    // that worked. It changes the vault, so it is a step of the setup and not a mere query.
    static bool MainPasswordRecoveryAvailable() {
        return PasswordClass::mainPassword()->saveUserPassword(std::string(kPasscode),
                                                               std::string(PasswordTypes::kFourDigit), "First pet?",
                                                               "Rex", "Town of birth?", "Lyon");
    }
    // Follows the chain of presented controllers from the root to the topmost one. The result is
    // null when that one is not an alert, so a test can use it both to find an alert and to prove
    // that there is none.
    std::shared_ptr<platform::UIAlertController> alert() const {
        std::shared_ptr<platform::UIViewController> top = window->rootViewController();
        while (top && top->presentedViewController()) top = top->presentedViewController();
        return std::dynamic_pointer_cast<platform::UIAlertController>(top);
    }
    // The prompt, the chooser and the pattern stand-in up to the question alert.
    void proveAndChoosePattern(const std::string& newCode) {
        // The chooser is expected only after the current PIN has been entered, so the old code has
        // to be proved first.
        typePin(kPasscode);
        settle(1);
        ASSERT_TRUE(settings->chooseLoginTypeViewController());
        picture("change-unlock-code-chooser.png");
        run("tap Use PatternLockController");
        settle(0.3);
        ASSERT_TRUE(settings->loginController()) << screenText();
        // The new code is entered twice, each time ended by return, and the question alert is
        // looked for after the second entry.
        run("type " + newCode);
        run("return");
        run("type " + newCode);
        run("return");
        settle(0.3);
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->title().value_or(""), "Define secret questions");
    }
    // The type is part of the check: a code is tried as a PIN or as a pattern, and the tests pair
    // each code with the type it was set under.
    static bool opens(const std::string& code, const char* type) {
        return PasswordClass::mainPassword()->isPasswordGood(code, std::string(type));
    }

    std::shared_ptr<SettingLoginController> settings;
};

TEST_F(SettingLoginControllerTest, APinBecomesAPatternWithQuestionsAndTouchID) {
    picture("change-unlock-code-prompt.png");
    proveAndChoosePattern("1-5-9-8");
    run("tap Yes");
    settle(0.3);
    ASSERT_TRUE(settings->secretQuestionsViewController());
    picture("change-unlock-code-questions.png");
    // The four texts go in as first question, first answer, second question, second answer. The
    // check further down relies on this order: "Best friend?" with "Ann" must lead to "First
    // car?".
    typeAnswer("Best friend?");
    typeAnswer("Ann");
    typeAnswer("First car?");
    typeAnswer("Mini");
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title().value_or(""), "Touch ID") << "Touch ID is offered";
    picture("change-unlock-code-touch-id.png");
    run("tap Yes");
    settle(0.3);
    EXPECT_NE(screenText().find(SettingLoginController::kSuccessMessage), std::string::npos) << screenText();

    EXPECT_EQ(PasswordClass::mainPassword()->passwordType(), std::string(PasswordTypes::kPatternLock));
    EXPECT_FALSE(opens(kPasscode, PasswordTypes::kFourDigit)) << "the old code fails";
    EXPECT_TRUE(opens("1-5-9-8", PasswordTypes::kPatternLock)) << "the new one opens";
    EXPECT_FALSE(PasswordClass::fakePassword()->isFakeSafeAvailable()) << "the decoy of the old type is suspended";
    EXPECT_TRUE(TouchIDManager::isTouchIDActivated());
    EXPECT_EQ(PasswordClass::mainPassword()->getSecondQuestionFromFirstQuestion("Best friend?", "Ann"), "First car?");
    EXPECT_FALSE(settings->emptyExplanationView()->isHidden()) << "back at rest";
}

TEST_F(SettingLoginControllerTest, AChangeWhoseKeyFileCannotBeWrittenKeepsTheOldCode) {
    // Touch ID is switched on with the old code first, so there is a stored copy that the failed
    // change could damage.
    ASSERT_TRUE(TouchIDManager::activateTouchIDWithPassword(kPasscode));
    proveAndChoosePattern("1-5-9-8");
    // The failing writer is put in only now, after the old code is proved and the new one typed,
    // so that the failure hits the saving of the change. ENOSPC is the error of a full disk.
    Vault::app()->dataKeys()->setKeyFileWriter([](const std::filesystem::path&, const platform::Bytes&,
                                                          platform::Error* error) {
        return platform::fail(error, platform::Error(platform::NSPOSIXErrorDomain, ENOSPC));
    });
    // Declining the questions lets the change go straight on to saving, where the writer fails.
    run("tap No");
    settle(0.3);
    Vault::app()->dataKeys()->setKeyFileWriter(nullptr);
    EXPECT_GE(errorsShown, 1) << "the failure is reported";
    EXPECT_FALSE(alert()) << "no Touch ID offer, no success notice";
    EXPECT_EQ(screenText().find(SettingLoginController::kSuccessMessage), std::string::npos);
    EXPECT_TRUE(opens(kPasscode, PasswordTypes::kFourDigit));
    EXPECT_FALSE(opens("1-5-9-8", PasswordTypes::kPatternLock));
    EXPECT_EQ(PasswordClass::mainPassword()->passwordType(), std::string(PasswordTypes::kFourDigit));
    // This null result alone would not tell a withheld copy from a deleted one, so the next check
    // asks whether the item is still there.
    EXPECT_EQ(TouchIDManager::getPassword(nullptr), std::nullopt) << "unreadable without a match";
    EXPECT_TRUE(TouchIDManager::isPasswordIntoKeychain()) << "the Touch ID copy stays";
    EXPECT_FALSE(settings->emptyExplanationView()->isHidden());
}

TEST_F(SettingLoginControllerTest, TheDoorClosingMidwayReturnsToRestAndChangesNothing) {
    typePin(kPasscode);
    settle(1);
    run("tap Use PatternLockController");
    settle(0.3);
    // The door closes while the pattern screen is open and before a new code is typed. Both child
    // screens must go, and the PIN and the decoy must stay as they were.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kLockDoorWillCloseNotification, nullptr);
    settle(0.3);
    EXPECT_FALSE(settings->loginController());
    EXPECT_FALSE(settings->chooseLoginTypeViewController());
    EXPECT_FALSE(settings->emptyExplanationView()->isHidden());
    EXPECT_NE(screenText().find("Change Unlock Code"), std::string::npos) << screenText();
    picture("change-unlock-code-at-rest.png");
    EXPECT_TRUE(opens(kPasscode, PasswordTypes::kFourDigit));
    EXPECT_TRUE(PasswordClass::fakePassword()->isFakeSafeAvailable());
}

}  // namespace
}  // namespace kestrin::test
