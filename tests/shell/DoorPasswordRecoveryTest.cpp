/*
 * Walks the door through the recovery of a forgotten main passcode: wrong codes bring up the
 * secret questions, right answers lead to the choice of a login type, and a new PIN typed twice
 * leads to the offers of new questions and of Touch ID. The helper recoverUpToTheNewPasscode goes
 * as far as the first offer; the tests branch from there, except the one about wrong answers,
 * which stops at the questions. Outcomes are read from the door's state and by authenticating
 * directly with the old and the new code.
 */
#include <gtest/gtest.h>

#include "auth/TouchIDManager.h"
#include "crypto/DataKeyFactory.h"
#include "platform/security/LAContext.h"
#include "platform/uikit/UIAlertController.h"
#include "shell/DoorPasswordRecovery.h"
#include "store/Vault.h"
#include "tests/shell/DoorAppFixture.h"
#include "ui/auth/ChooseLoginTypeViewController.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/SecretQuestionsViewController.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// The installed app whose main passcode "2468" has the questions "First pet?"
// (Rex) and "Town of birth?" (Lyon); the door shows the PIN screen.
class DoorPasswordRecoveryTest : public DoorAppTest {
protected:
    // Has to differ from kPasscode, since opensWith tells a finished change from a failed one by
    // which of the two codes authenticates.
    static constexpr const char* kNewPasscode = "9753";

    void setUpMainVault() override { setUpMainPasscode(true); }

    // Three wrong codes: the door shows the questions in place of the login screen.
    void forgetPasscode() {
        for (int attempt = 0; attempt < LoginController::kWrongCodeLimit; ++attempt) {
            enterCode("1111");
            settle(1);
        }
        settle(1);
    }
    // Clears the field first so that text left from an earlier answer is not joined to the new
    // one. Empty text types nothing, so return submits an empty field.
    void answer(const std::string& text) {
        run("clear");
        if (!text.empty()) run("type " + text);
        run("return");
        settle(1);
    }
    // Follows the chain of presented controllers upwards from the door and returns the first alert
    // on it, so an alert presented over another screen is found too. Null when the chain ends
    // without one.
    std::shared_ptr<platform::UIAlertController> alert() const {
        std::shared_ptr<platform::UIViewController> presenter = door;
        while (presenter && presenter->presentedViewController()) {
            presenter = presenter->presentedViewController();
            if (auto found = std::dynamic_pointer_cast<platform::UIAlertController>(presenter)) return found;
        }
        return nullptr;
    }
    void answerAlert(const std::string& button) {
        // A failed ASSERT leaves only this helper; the calling test runs on, so the tests check
        // for themselves what they need next.
        ASSERT_TRUE(alert()) << screenText();
        run("tap " + button);
        settle(1);
    }
    // Questions answered, the notice read, the PIN type chosen, the new PIN typed twice.
    void recoverUpToTheNewPasscode() {
        forgetPasscode();
        ASSERT_TRUE(door->passwordRecovery()) << screenText();
        ASSERT_TRUE(door->passwordRecovery()->secretQuestionsViewController()) << screenText();
        answer("Rex");
        answer("Lyon");
        ASSERT_TRUE(alert()) << screenText();
        EXPECT_EQ(alert()->message().value_or(""), DoorPasswordRecovery::kAnsweredMessage);
        answerAlert("OK");
        ASSERT_TRUE(door->passwordRecovery()->chooseLoginTypeViewController()) << screenText();
        run("tap PIN");
        settle(1);
        ASSERT_TRUE(door->passwordRecovery()->setupController()) << screenText();
        // The first round enters the PIN and the second confirms it. Each character becomes its
        // own command: "9753" gives "tap 9", "tap 7", "tap 5", "tap 3".
        for (int round = 0; round < 2; ++round) {
            for (const char* digit = kNewPasscode; *digit; ++digit) run(std::string("tap ") + *digit);
            settle(1);
        }
        // At this alert the new passcode is not yet in force: a test can still make the change
        // fail by what it sets up before answering.
        ASSERT_TRUE(alert()) << screenText();
        EXPECT_EQ(alert()->title().value_or(""), "Define secret questions");
    }
    // Logs out first so that a session already open cannot influence the result, and again
    // afterwards so that none is left behind. Checks of isAuthenticated therefore have to come
    // before a call to this.
    bool opensWith(const std::string& code) {
        AuthenticationManagement::logOut();
        const bool opened = AuthenticationManagement::authenticateWithMainPassword(code);
        AuthenticationManagement::logOut();
        return opened;
    }
};

TEST_F(DoorPasswordRecoveryTest, RecoveryWithoutNewQuestionsOpensTheDoorWithTheNewPasscode) {
    launch();
    recoverUpToTheNewPasscode();
    picture("recovery-new-pin.png");
    answerAlert("No");
    ASSERT_TRUE(alert()) << screenText();
    EXPECT_EQ(alert()->title().value_or(""), "Touch ID");
    answerAlert("No");
    settle(2);
    EXPECT_FALSE(door->isLocked()) << screenText();
    EXPECT_TRUE(announced(kLockDoorDidOpenNotification));
    EXPECT_FALSE(door->passwordRecovery());
    EXPECT_FALSE(TouchIDManager::isTouchIDActivated());
    // Declining new questions drops the old ones as well: "First pet?" does not survive the change
    // of passcode.
    EXPECT_EQ(PasswordClass::mainPassword()->getFirstQuestion(), std::string()) << "no questions stored";
    EXPECT_FALSE(opensWith(kPasscode));
    EXPECT_TRUE(opensWith(kNewPasscode));
}

TEST_F(DoorPasswordRecoveryTest, NewQuestionsAndTouchIDAreKeptWithTheNewPasscode) {
    launch();
    recoverUpToTheNewPasscode();
    answerAlert("Yes");
    ASSERT_TRUE(door->passwordRecovery()->secretQuestionsViewController()) << screenText();
    picture("recovery-define-questions.png");
    // The order is question, answer, question, answer, with return moving on after each, so "Oak"
    // belongs to "First school?".
    for (const char* text : {"Best friend?", "Ann", "First school?", "Oak"}) {
        run(std::string("type ") + text);
        run("return");
        settle(0.5);
    }
    settle(1);
    picture("recovery-touch-id.png");
    answerAlert("Yes");
    settle(2);
    EXPECT_FALSE(door->isLocked()) << screenText();
    EXPECT_TRUE(TouchIDManager::isTouchIDActivated());
    EXPECT_EQ(PasswordClass::mainPassword()->getFirstQuestion(), std::string("Best friend?"));
    // The second pair has to give back the new code "9753", which shows that the questions were
    // stored for the new passcode and not for "2468".
    EXPECT_EQ(PasswordClass::mainPassword()->getUserPasswordWithQuestion2("First school?", "Oak"),
              std::string(kNewPasscode));
    EXPECT_TRUE(opensWith(kNewPasscode));
}

TEST_F(DoorPasswordRecoveryTest, AChangeThatFailsKeepsTheOldPasscodeAndTheDoorClosed) {
    launch();
    recoverUpToTheNewPasscode();
    // Fails each key file write as a full disk would. It is installed only after the new PIN has
    // been typed, so the failure hits the change itself and not the steps leading to it.
    Vault::app()->dataKeys()->setKeyFileWriter([](const fs::path&, const platform::Bytes&, platform::Error* e) {
        return platform::fail(e, platform::Error(platform::NSPOSIXErrorDomain, ENOSPC));
    });
    answerAlert("No");
    // Taken away once the answer has run the change, so that the checks and the unlock below do
    // not meet the failing writer.
    Vault::app()->dataKeys()->setKeyFileWriter(nullptr);
    settle(1);
    EXPECT_GT(errorsShown, 0) << "the failure is shown";
    EXPECT_TRUE(door->isLocked());
    // Read before opensWith, whose logOut would make this hold whatever the recovery had done.
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
    EXPECT_FALSE(announced(kLockDoorWillOpenNotification));
    EXPECT_FALSE(door->passwordRecovery());
    ASSERT_TRUE(door->loginController()) << "the login screen is back";
    EXPECT_EQ(door->loginController()->mode(), LoginController::Unlock);
    EXPECT_TRUE(opensWith(kPasscode));
    EXPECT_FALSE(opensWith(kNewPasscode));
    // The old passcode typed on the door opens it.
    enterCode(kPasscode);
    EXPECT_FALSE(door->isLocked()) << screenText();
}

TEST_F(DoorPasswordRecoveryTest, EmptyOrWrongAnswersNeverRecoverAndCancelReturnsToTheLoginScreen) {
    launch();
    forgetPasscode();
    ASSERT_TRUE(door->passwordRecovery() && door->passwordRecovery()->secretQuestionsViewController());
    picture("recovery-questions.png");
    // Two wrong answers (a third would lay the questions' lock-out).
    answer("");
    // The right answer moves on to the second question, so the empty answer after it is tried
    // there: one right answer out of two must not lead to the type chooser.
    answer("Rex");
    answer("");
    EXPECT_FALSE(door->passwordRecovery()->chooseLoginTypeViewController());
    EXPECT_FALSE(alert());
    run("tap Cancel");
    settle(1);
    EXPECT_FALSE(door->passwordRecovery() && door->passwordRecovery()->secretQuestionsViewController());
    ASSERT_TRUE(door->loginController());
    // Holding a login controller is not enough: its view has to be back in the container and fully
    // opaque to be usable.
    EXPECT_EQ(door->loginController()->view()->superview(), door->loginControllerContainerView());
    EXPECT_EQ(door->loginController()->view()->alpha(), 1.0);
    EXPECT_FALSE(door->passwordRecovery()) << "the recovery is over";
    EXPECT_TRUE(door->isLocked());
    picture("recovery-cancelled.png");
    EXPECT_TRUE(opensWith(kPasscode));
}

TEST_F(DoorPasswordRecoveryTest, CancellingTheNewQuestionsReturnsToTheTypeChooser) {
    // Saved before launch. Without a reader the Touch ID alert, which otherwise follows the answer
    // about questions, has to be left out.
    platform::BiometricSettings settings;
    settings.available = false;
    ASSERT_TRUE(platform::BiometricSettings::save(settings));
    launch();
    recoverUpToTheNewPasscode();
    answerAlert("Yes");
    run("tap Cancel");
    settle(1);
    auto recovery = door->passwordRecovery();
    // Cancelling here goes back one step and keeps the recovery alive, whereas cancelling the
    // first questions ends it.
    ASSERT_TRUE(recovery);
    EXPECT_FALSE(recovery->secretQuestionsViewController());
    ASSERT_TRUE(recovery->chooseLoginTypeViewController());
    EXPECT_TRUE(recovery->chooseLoginTypeViewController()->view()->superview());
    // Choosing again and answering "No": without a fingerprint reader no offer, the door opens.
    run("tap PIN");
    settle(1);
    // The PIN typed before the cancel is not reused; it is entered and confirmed afresh.
    for (int round = 0; round < 2; ++round) {
        for (const char* digit = kNewPasscode; *digit; ++digit) run(std::string("tap ") + *digit);
        settle(1);
    }
    answerAlert("No");
    settle(2);
    EXPECT_FALSE(alert());
    EXPECT_FALSE(door->isLocked()) << screenText();
    EXPECT_TRUE(opensWith(kNewPasscode));
}

}  // namespace
}  // namespace kestrin::test
