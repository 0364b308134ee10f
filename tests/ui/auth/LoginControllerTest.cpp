/*
 * Puts the PIN screen through right, wrong, decoy and new codes and checks what the host is told,
 * what gets unlocked and how wrong codes are counted. A test sets the main passcode, shows the
 * screen in one of its modes, types digits and moves the clock on; the delegate then holds the
 * events and the screen its count of tries. The code checker decides what counts as right, and
 * tests that need another one set it after showing the screen and before typing. The main lock
 * screen's count and lock-out outlive the screen object, which the relaunch tests rely on.
 */
#include "ui/auth/LoginController.h"

#include "auth/CategoryCodeChecker.h"
#include "auth/DeviceKeyCodeChecker.h"
#include "auth/LoginAttemptRecord.h"
#include "auth/UnlockService.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "settings/SettingsKeys.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"
#include "tests/ui/auth/LoginScreenFixture.h"
#include "ui/auth/LoginLockedViewController.h"

namespace kestrin::test {
namespace {

class LoginControllerTest : public LoginScreenTest {};

TEST_F(LoginControllerTest, FourRightDigitsUnlockTheVaultAndTellTheHost) {
    setUpMainPasscode(false);
    showPinScreen();
    EXPECT_NE(screenText().find("Enter your passcode"), std::string::npos);
    run("tap 2");
    run("tap 4");
    // The digits entered show as open padlocks, never as digits.
    const std::string typed = screenText();
    EXPECT_NE(typed.find("<open>\n<open>\n<locked>\n<locked>"), std::string::npos) << typed;
    EXPECT_EQ(typed.find("*"), std::string::npos) << "keys are never left selected";
    EXPECT_EQ(screen->openedLocks(), (std::vector<bool>{true, true, false, false}));
    run("tap 6");
    run("tap 8");
    EXPECT_TRUE(delegate->events.empty()) << "the check waits 0.1 s";
    settle(LoginDigitViewController::kSubmitDelay);

    EXPECT_EQ(delegate->events, (std::vector<std::string>{"authenticated:2468"}));
    // The host logged in with the code: the keys of the key file are loaded.
    EXPECT_TRUE(delegate->loggedIn);
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
    EXPECT_EQ(Vault::app()->authentication()->keyFilePath(), EncFileManagement::fileAppKeys());
    EXPECT_FALSE(Vault::app()->dataKeys()->availableKeys()->empty());
    EXPECT_FALSE(ContextManagement::sharedInstance()->fakeSafeState());
    // The screen does not keep the typed code once it has been handed to the host.
    EXPECT_TRUE(screen->password().empty());
    EXPECT_EQ(platform::UIApplication::sharedApplication()->applicationIconBadgeNumber(), 0);
}

struct ModeCase {
    const char* name;
    int mode;
    std::string code;
    std::vector<std::string> events;
    bool unlocked;
    // Tells the two successful logins apart: both 2468 and 1357 unlock, but just the decoy code
    // turns this state on.
    bool decoyState;
    // Wrong codes counted after the one entry: 1 where the mode's check turns the code down, 0
    // where the code is right or is passed on unchecked.
    int triesAfter;
};

TEST_F(LoginControllerTest, EachModeDecidesWhatACodeOpens) {
    setUpMainPasscode(false);
    ASSERT_TRUE(PasswordClass::fakePassword()->setPasswordForTheFirstTime(
        std::string("1357"), std::string(PasswordTypes::kFourDigit), "", "", "", ""));
    // The decoy code opens something in mode 0 alone; modes 1 and 2 turn it down and tell the host
    // nothing. Mode 3 hands on 9999, which is neither the main nor the decoy code, because it
    // collects a code without judging it.
    const std::vector<ModeCase> cases = {
        {"main code, mode 0", LoginController::Unlock, "2468", {"authenticated:2468"}, true, false, 0},
        {"decoy code, mode 0", LoginController::Unlock, "1357", {"authenticated:1357"}, true, true, 0},
        {"decoy code, mode 1", LoginController::Category, "1357", {}, false, false, 1},
        {"decoy code, mode 2", LoginController::DeviceKey, "1357", {}, false, false, 1},
        {"any code, mode 3", LoginController::Collect, "9999", {"entered:9999"}, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one vault. The first two leave it unlocked, and the second also leaves
        // the decoy state on, so both are undone before the next screen is shown.
        AuthenticationManagement::logOut();
        ContextManagement::sharedInstance()->setFakeSafeState(false);
        delegate->events.clear();
        showPinScreen(c.mode);
        if (c.mode == LoginController::Category) screen->setCodeChecker(std::make_shared<CategoryCodeChecker>(nullptr));
        if (c.mode == LoginController::DeviceKey)
            screen->setCodeChecker(std::make_shared<DeviceKeyCodeChecker>(nullptr, PasswordTypes::kFourDigit));
        // Only the main lock screen's host logs in.
        delegate->logsIn = c.mode == LoginController::Unlock;
        // Types whatever code the case names, the right ones included, despite the helper's name.
        typeWrongCode(c.code);
        EXPECT_EQ(delegate->events, c.events);
        EXPECT_EQ(AuthenticationManagement::isAuthenticated(), c.unlocked);
        EXPECT_EQ(ContextManagement::sharedInstance()->fakeSafeState(), c.decoyState);
        // Modes 1 and 2 follow each other and both expect 1, not 1 and then 2: a new screen in
        // these modes does not take over the count of the one before.
        EXPECT_EQ(screen->triesCount(), c.triesAfter);
    }
}

// A check that logs in itself answers Refused for a right code whose vault
// stays shut; it stands in for a vault that cannot be opened.
class RefusingChecker : public LoginCodeChecker {
public:
    Verdict checkCode(const std::string&) override { return Verdict::Refused; }
    // True says that the check has done the login itself, so the screen passes the host a verdict
    // instead of the code.
    bool logsIn() const override { return true; }
};

struct UnlockServiceCase {
    const char* name;
    std::string code;
    bool refusing;  // the vault of the right code cannot be opened
    std::vector<std::string> events;
    bool unlocked;
    bool decoyState;
    int triesAfter;
};

// With the lock door's unlock service the screen's check logs in: the host is
// told the verdict and never the code, and wrong codes count as before.
TEST_F(LoginControllerTest, WithTheUnlockServiceTheHostIsToldTheVerdictNotTheCode) {
    setUpMainPasscode(false);
    ASSERT_TRUE(PasswordClass::fakePassword()->setPasswordForTheFirstTime(
        std::string("1357"), std::string(PasswordTypes::kFourDigit), "", "", "", ""));
    // The refused case comes right after the wrong code and still expects 0 tries: its code was
    // right, so a vault that stays shut is not held against the user as a wrong entry.
    const std::vector<UnlockServiceCase> cases = {
        {"main code", "2468", false, {"unlocked"}, true, false, 0},
        {"decoy code", "1357", false, {"unlocked"}, true, true, 0},
        {"wrong code", "9999", false, {}, false, false, 1},
        {"right code, vault refused", "2468", true, {"refused"}, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AuthenticationManagement::logOut();
        ContextManagement::sharedInstance()->setFakeSafeState(false);
        delegate->events.clear();
        showPinScreen();
        if (c.refusing) {
            screen->setCodeChecker(std::make_shared<RefusingChecker>());
        } else {
            screen->setCodeChecker(std::make_shared<UnlockService>());
        }
        typeWrongCode(c.code);
        EXPECT_EQ(delegate->events, c.events);
        EXPECT_EQ(AuthenticationManagement::isAuthenticated(), c.unlocked);
        EXPECT_EQ(ContextManagement::sharedInstance()->fakeSafeState(), c.decoyState);
        EXPECT_EQ(screen->triesCount(), c.triesAfter);
        // Asserted for each outcome: the typed code is gone from the screen whether it was
        // accepted, wrong or refused.
        EXPECT_TRUE(screen->password().empty());
    }
}

TEST_F(LoginControllerTest, SkippingTheDecoyCheckMakesTheDecoyCodeWrong) {
    setUpMainPasscode(false);
    ASSERT_TRUE(PasswordClass::fakePassword()->setPasswordForTheFirstTime(
        std::string("1357"), std::string(PasswordTypes::kFourDigit), "", "", "", ""));
    showPinScreen();
    // 1357 is a valid decoy passcode at this point, so the flag alone makes it count as a wrong
    // code. It is set before typing, as the check follows the fourth digit.
    screen->setSkipFakeSafeCheck(true);
    typeWrongCode("1357");
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
    EXPECT_EQ(screen->triesCount(), 1);
}

TEST_F(LoginControllerTest, ANewCodeIsEnteredTwiceAndTwoDifferentEntriesStartAgain) {
    setUpMainPasscode(false);
    showPinScreen(LoginController::Setup);
    EXPECT_NE(screenText().find("Enter your new passcode"), std::string::npos);
    typeCode("1111");
    EXPECT_TRUE(screen->isConfirmation());
    EXPECT_NE(screenText().find("Confirm your passcode"), std::string::npos);
    // A second entry that differs throws both away. After the shake the screen asks for a new code
    // again, so the 3333 typed next is a first entry and needs its own confirmation.
    typeCode("2222");
    settle(LoginDigitViewController::kShakeDuration);
    EXPECT_FALSE(screen->isConfirmation());
    EXPECT_TRUE(screen->password().empty());
    EXPECT_TRUE(screen->confirmedPassword().empty());
    EXPECT_NE(screenText().find("Enter your new passcode"), std::string::npos);
    EXPECT_TRUE(delegate->events.empty());

    typeCode("3333");
    typeCode("3333");
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"setup:3333"}));
    // A new code never leads to a lock-out.
    EXPECT_FALSE(screen->loginLockedViewController());
}

TEST_F(LoginControllerTest, ThreeWrongCodesLockTheScreenFor15SecondsAlsoAcrossARelaunch) {
    setUpMainPasscode(false);
    showPinScreen();
    typeWrongCode();
    EXPECT_EQ(platform::UIApplication::sharedApplication()->applicationIconBadgeNumber(), 1);
    typeWrongCode();
    EXPECT_EQ(platform::UIApplication::sharedApplication()->applicationIconBadgeNumber(), 2);
    typeWrongCode();
    // The badge keeps showing 3; the count starts again.
    EXPECT_EQ(platform::UIApplication::sharedApplication()->applicationIconBadgeNumber(), 3);
    // With the count back at 0, the end of the lock-out gives three fresh tries instead of locking
    // again at the next wrong code.
    EXPECT_EQ(screen->triesCount(), 0);
    auto overlay = screen->loginLockedViewController();
    ASSERT_TRUE(overlay);
    EXPECT_NE(screenText().find("Still 15 s."), std::string::npos) << screenText();
    // The keypad is out of reach under the overlay.
    std::string error;
    EXPECT_FALSE(presenter.runCommand("tap 2", &error));
    // Five steps of one second, 14 down to 10, so the relaunch below meets a countdown that is
    // partly used up and could not pass by starting again at 15.
    for (long left = 14; left >= 10; --left) {
        settle(1);
        EXPECT_EQ(overlay->lockRemainingTime(), left);
    }
    EXPECT_NE(screenText().find("Still 10 s."), std::string::npos);

    // A relaunch shows the rest of the lock-out.
    window.reset();
    screen.reset();
    showPinScreen();
    overlay = screen->loginLockedViewController();
    ASSERT_TRUE(overlay);
    EXPECT_NE(screenText().find("Still 10 s."), std::string::npos) << screenText();
    // 5 seconds before the relaunch, 9 here and 1 more below make the full 15. With 1 left the
    // lock still stands; at 0 the overlay goes, the stored lock-out is gone and the right code
    // works again.
    settle(9);
    EXPECT_NE(screenText().find("Still 1 s."), std::string::npos);
    settle(1);
    EXPECT_FALSE(screen->loginLockedViewController());
    EXPECT_EQ(LoginAttemptRecord::remainingLockSeconds(), std::nullopt);
    typeCode(kPasscode);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"authenticated:2468"}));
}

TEST_F(LoginControllerTest, TheCountOfWrongCodesSurvivesARelaunch) {
    setUpMainPasscode(false);
    showPinScreen();
    typeWrongCode();
    typeWrongCode();
    window.reset();
    screen.reset();
    showPinScreen();
    // A count kept in the screen alone would be 0 here, and the next wrong code would be the first
    // instead of the third that locks.
    EXPECT_EQ(screen->triesCount(), 2);
    typeWrongCode();
    EXPECT_TRUE(screen->loginLockedViewController());
}

TEST_F(LoginControllerTest, AtTheLimitWithQuestionsTheHostAsksThemOrTheLockOutFollows) {
    setUpMainPasscode(true);
    for (bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "host asks the questions" : "host does not answer");
        // The stored record outlives the screen, so each round clears it first; otherwise the
        // second could begin with what the first left behind.
        LoginAttemptRecord::endLockOut();
        delegate->events.clear();
        delegate->answersQuestions = answers;
        showPinScreen();
        for (int i = 0; i < 3; ++i) typeWrongCode();
        EXPECT_EQ(delegate->events, (std::vector<std::string>{"questions"}));
        // The host is asked in both rounds, and its answer decides: if it takes on the questions
        // no overlay appears, if it declines the lock-out follows.
        EXPECT_EQ(static_cast<bool>(screen->loginLockedViewController()), !answers);
        EXPECT_FALSE(screen->loginAutoDestructionViewController());
    }
}

TEST_F(LoginControllerTest, AnotherDevicesKeyIsLockedOutWhateverTheSettings) {
    setUpMainPasscode(true);
    // Questions and auto-destruction are both switched on, so a plain lock-out with no event to
    // the host shows that neither has a say in this mode.
    setDefault(kSecurityAutodestructKey, true);
    showPinScreen(LoginController::DeviceKey);
    screen->setCodeChecker(std::make_shared<DeviceKeyCodeChecker>(nullptr, PasswordTypes::kFourDigit));
    for (int i = 0; i < 3; ++i) typeWrongCode();
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_TRUE(screen->loginLockedViewController());
    EXPECT_FALSE(screen->loginAutoDestructionViewController());
    // Only the main lock screen persists a lock-out.
    EXPECT_EQ(LoginAttemptRecord::remainingLockSeconds(), std::nullopt);
}

}  // namespace
}  // namespace kestrin::test
