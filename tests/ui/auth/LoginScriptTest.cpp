/*
 * Drives the PIN unlock screen through text scripts and checks both the echoed screens and the
 * state behind them: the delegate's events, the tries counter and the login state. Each test
 * builds on the passcode stored in SetUp and opens the screen before it sends a key. Time moves in
 * the steps given by a script's advance or a settle call, so checks sit right after the step that
 * should have produced them. The last test also writes pictures of the screen and its overlays.
 */
#include <fstream>

#include "auth/TouchIDManager.h"
#include "settings/SettingsKeys.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/auth/LoginScreenFixture.h"
#include "ui/auth/LoginAutodestructionViewController.h"
#include "ui/auth/LoginLockedViewController.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// The PIN screen driven by scripts of the terminal front end (what
// `kestrin --script` runs), and its pictures written for a reviewer.
class LoginScriptTest : public LoginScreenTest {
protected:
    void SetUp() override {
        LoginScreenTest::SetUp();
        setUpMainPasscode(false);
    }
    // The screen after the command echoed as "> command".
    static std::string screenAfter(const std::string& output, const std::string& command) {
        // The last echo wins when a command was sent more than once, and the match is by prefix,
        // so "advance 1" would also find "advance 14". The result runs to the end of the output,
        // later screens included. A command that was not echoed gives an empty text, so a check
        // that something is absent needs a positive check beside it.
        const auto at = output.rfind("> " + command);
        return at == std::string::npos ? std::string() : output.substr(at);
    }
};

TEST_F(LoginScriptTest, AWrongPinThenTheRightOne) {
    showPinScreen();
    const std::string wrong = runScript("tap 1\ntap 3\ntap 5\ntap 7\nadvance 0.1\nadvance 0.5\n");
    EXPECT_NE(screenAfter(wrong, "tap 3").find("<open>\n| <open>\n| <locked>\n| <locked>"), std::string::npos) << wrong;
    EXPECT_EQ(wrong.find("1357"), std::string::npos) << "digits are never shown";
    EXPECT_TRUE(delegate->events.empty());
    // The two advances give 0.6 s in all, after which the wrong code has been counted and the four
    // padlocks are closed again for the next entry.
    EXPECT_EQ(screen->triesCount(), 1);
    EXPECT_NE(screenAfter(wrong, "advance 0.5").find("<locked>\n| <locked>\n| <locked>\n| <locked>"), std::string::npos);

    runScript("tap 2\ntap 4\ntap 6\ntap 8\nadvance 0.1\n");
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"authenticated:2468"}));
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
    EXPECT_EQ(screen->triesCount(), 0);
}

TEST_F(LoginScriptTest, ThreeWrongPinsShowTheLockOutUntilItRunsOut) {
    showPinScreen();
    // Each wrong code is followed by the same 0.6 s as above, so that it is counted before the
    // next digit arrives. The third code differs only in its last digit.
    const std::string locked = runScript(
        "tap 1\ntap 1\ntap 1\ntap 1\nadvance 0.6\n"
        "tap 1\ntap 1\ntap 1\ntap 1\nadvance 0.6\n"
        "tap 1\ntap 1\ntap 1\ntap 9\nadvance 0.6\n"
        "advance 1\n");
    EXPECT_NE(locked.find("Too many wrong passcodes"), std::string::npos) << locked;
    EXPECT_NE(locked.find("Still 15 s."), std::string::npos);
    EXPECT_NE(screenAfter(locked, "advance 1").find("Still 14 s."), std::string::npos);
    EXPECT_EQ(screenAfter(locked, "advance 1").find("Enter your passcode"), std::string::npos);

    // One second was already spent, so 14 more complete the 15 s of the lock-out and the PIN
    // prompt returns.
    const std::string released = runScript("advance 14\n");
    EXPECT_EQ(screenAfter(released, "advance 14").find("Still"), std::string::npos) << released;
    EXPECT_NE(screenAfter(released, "advance 14").find("Enter your passcode"), std::string::npos);
}

TEST_F(LoginScriptTest, AFingerprintMatchUnlocks) {
    // Touch ID has to be activated with the passcode before the screen opens. A match then reports
    // the same event as typing the code would.
    ASSERT_TRUE(TouchIDManager::activateTouchIDWithPassword(kPasscode));
    showPinScreen();
    const std::string prompt = runScript("fingerprint match\ntap Touch ID\nadvance 0.3\n");
    EXPECT_NE(prompt.find("Touch ID"), std::string::npos);
    // The reader answers on a worker thread; the screen then opens all padlocks.
    ASSERT_TRUE(waitFor([&] { return screen->openedLocks() == std::vector<bool>(4, true); }));
    // Open padlocks are not yet a login: the event is checked after another 0.2 s.
    const std::string opened = runScript("advance 0.2\n");
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"authenticated:2468"}));
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
}

TEST_F(LoginScriptTest, PicturesOfThePinScreenAndItsOverlays) {
    struct Shot {
        const char* name;
        bool dark;
    };
    for (const Shot& shot : {Shot{"pin-light-two-digits.png", false}, Shot{"pin-dark-two-digits.png", true}}) {
        SCOPED_TRACE(shot.name);
        showPinScreen(LoginController::Unlock, shot.dark);
        // Two digits out of four leave the entry unfinished, so nothing is judged before the
        // picture is taken.
        run("tap 2");
        run("tap 4");
        EXPECT_TRUE(fs::file_size(picture(shot.name)) > 0);
        EXPECT_EQ(screenText().find("24"), std::string::npos);
    }

    for (const Shot& shot : {Shot{"lockout-light.png", false}, Shot{"lockout-dark.png", true}}) {
        SCOPED_TRACE(shot.name);
        showPinScreen(LoginController::Unlock, shot.dark);
        for (int i = 0; i < 3; ++i) typeWrongCode();
        ASSERT_TRUE(screen->loginLockedViewController());
        settle(3);
        picture(shot.name);
        // With the 3 s before the picture this makes 16 s, past the 15 s lock-out, so that it has
        // ended before the next shot opens its screen.
        settle(13);
    }

    // With this default on, three wrong codes lead to the auto-destruction overlay.
    setDefault(kSecurityAutodestructKey, true);
    showPinScreen();
    for (int i = 0; i < 3; ++i) typeWrongCode();
    auto overlay = screen->loginAutoDestructionViewController();
    ASSERT_TRUE(overlay);
    // Empty until the handler runs, which tells "not ended yet" from either outcome. The test asks
    // only that an end is reported, whatever the flag says.
    std::optional<bool> ended;
    overlay->setTerminationHandler([&](bool wiped) { ended = wiped; });
    settle(2);
    picture("auto-destruction.png");
    settle(3.2);
    EXPECT_TRUE(waitFor([&] { return ended.has_value(); }));
}

}  // namespace
}  // namespace kestrin::test
