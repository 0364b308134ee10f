/*
 * Drives the TriPin, pattern and long password screens with front end scripts: first a wrong code
 * that counts one try, then the right one that reaches the delegate and authenticates. The screens
 * come from the same factory by passcode type, and the passcode is stored under that type before
 * the screen is shown. Scripts for the keypad depend on the current deal, so they are written just
 * before they run. The last test checks little and mainly saves pictures of these and the related
 * screens, light and dark for TriPin.
 */
#include <cstdio>
#include <fstream>

#include "platform/terminal/TouchSynthesizer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITouch.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/auth/TripinScreenFixture.h"
#include "ui/auth/ChooseLoginTypeViewController.h"
#include "ui/auth/LoginLongPasswordViewController.h"
#include "ui/auth/LoginPatternCollectionView.h"
#include "ui/auth/LoginPatternViewController.h"
#include "ui/auth/LoginTypeButtonViewController.h"
#include "ui/auth/LoginTypeViewController.h"
#include "ui/auth/legacy/TriPinCreditViewController.h"
#include "ui/auth/legacy/TriPinViewController.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// The TriPin, pattern and long password screens driven by scripts of the
// terminal front end (what `kestrin --script` runs) as a new user would, each
// over a real key file, and the pictures of the unlock screens for a reviewer.
class UnlockScreensScriptTest : public TripinScreenTest {
protected:
    // The numbers are looked up in the present deal, so the text is valid until the keypad is
    // dealt again. It has to be built after the screen is shown.
    std::string tapsFor(const std::vector<std::string>& parts) const {
        std::string lines;
        for (const auto& part : parts) lines += "tap " + digitOfKeyWith(part) + "\n";
        return lines;
    }
    // Mode, dark mode and delegate are set before the screen goes into a window, so it first
    // appears with them. A wrong screen type is reported by EXPECT and a null return, because the
    // ASSERT macros need a function that returns void. Callers use the result at once.
    template <class Screen>
    std::shared_ptr<Screen> showScreen(const char* type, int mode = LoginController::Unlock, bool dark = false) {
        auto screen = std::dynamic_pointer_cast<Screen>(LoginScreens::loginControllerForPasswordType(std::string(type)));
        EXPECT_TRUE(screen);
        if (!screen) return nullptr;
        screen->setMode(mode);
        screen->setIsDarkMode(dark);
        screen->setDelegate(delegate);
        shown = screen;
        window = showInWindow(screen);
        settle();
        return screen;
    }
    // Writes a point as the stroke command reads it, with one decimal: 20 and 120.25 become
    // "20.0,120.2".
    static std::string point(platform::CGPoint p) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f,%.1f", p.x, p.y);
        return text;
    }
    // The screen is let go before the base fixtures take down what it was shown with.
    void TearDown() override {
        shown.reset();
        TripinScreenTest::TearDown();
    }

    // Keeps the current screen alive until the next one replaces it or the test ends.
    std::shared_ptr<platform::UIViewController> shown;
};

TEST_F(UnlockScreensScriptTest, TripinByTapsAWrongCodeThenTheRightOne) {
    setUpTripinPasscode();
    showTripinScreen();
    // None of these four keys carries a colour of the passcode, so not one of their 81 readings
    // can match.
    const std::string wrong = runScript(tapsFor({"C-White", "C-Brown", "C-Gray", "C-Pink"}) + "advance 0.1\nadvance 0.6\n");
    EXPECT_NE(wrong.find("<open>\n| <open>\n| <open>\n| <open>"), std::string::npos) << wrong;
    EXPECT_NE(wrong.find("<C-Red>"), std::string::npos) << "the keys show their colours";
    EXPECT_TRUE(delegate->events.empty());
    // Four taps are one try: the count goes up per complete code, not per key or per reading.
    EXPECT_EQ(tripin->triesCount(), 1);
    // The keypad was dealt again: the script is written from what the screen shows now.
    runScript(tapsFor({"C-Red", "C-Blue", "C-Green", "C-Yellow"}) + "advance 0.1\n");
    // The delegate receives the reading that fitted, here the four colours, although the taps
    // named only key numbers.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{std::string("authenticated:") + kColours}));
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
}

TEST_F(UnlockScreensScriptTest, PatternByStrokesAWrongPatternThenTheRightOne) {
    ASSERT_TRUE(PasswordClass::mainPassword()->setPasswordForTheFirstTime(
        std::string("14789"), std::string(PasswordTypes::kPatternLock), "", "", "", ""));
    auto pattern = showScreen<LoginPatternViewController>(PasswordTypes::kPatternLock);
    // Dots are written 1 to 9 and cells count from 0, so '7' - '1' gives item 6; "14789" runs
    // through items 0, 3, 6, 7 and 8. The centres are taken from the cells as they are laid out
    // now.
    auto stroke = [&](const std::string& dots) {
        std::string line = "stroke";
        for (char d : dots)
            line += " " + point(platform::TouchSynthesizer::centerInWindow(
                              *pattern->collectionView()->cellForItemAtIndexPath({0, d - '1'})));
        return line + "\n";
    };
    const std::string wrong = runScript(stroke("123") + "advance 0.1\nadvance 0.5\n");
    EXPECT_NE(wrong.find("Enter your passcode"), std::string::npos) << wrong;
    EXPECT_EQ(wrong.find("123"), std::string::npos) << "the pattern is never written on screen";
    EXPECT_EQ(pattern->triesCount(), 1);
    runScript(stroke("14789") + "advance 0.1\n");
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"authenticated:14789"}));
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
}

TEST_F(UnlockScreensScriptTest, PasswordByTypingAWrongOneThenTheRightOne) {
    ASSERT_TRUE(PasswordClass::mainPassword()->setPasswordForTheFirstTime(
        std::string("correct horse"), std::string(PasswordTypes::kLongPassword), "", "", "", ""));
    auto screen = showScreen<LoginLongPasswordViewController>(PasswordTypes::kLongPassword);
    // Nothing is sent yet, so the screen can be read while the wrong text is still in the field.
    runScript("type battery staple\n");
    EXPECT_EQ(screenText().find("battery"), std::string::npos) << "typed text is masked";
    runScript("tap Done\nadvance 0.5\n");
    EXPECT_EQ(screen->triesCount(), 1);
    // The field has to be empty again after the failed try. Left-over text would stand before the
    // new one and the event would not read exactly "correct horse".
    runScript("type correct horse\ntap Done\n");
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"authenticated:correct horse"}));
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
}

TEST_F(UnlockScreensScriptTest, PicturesOfTheUnlockScreens) {
    // Only a TriPin passcode is stored. The pattern and the password further down are pictured
    // without being completed, so they need none.
    setUpTripinPasscode();
    for (bool dark : {false, true}) {
        showTripinScreen(LoginController::Unlock, dark);
        // Two of four keys, which leaves the code half entered in the picture.
        runScript(tapsFor({"C-Red", "C-Blue"}));
        picture(dark ? "tripin-dark.png" : "tripin-light.png");
        showTripinScreen(LoginController::Setup, dark);
        // In set-up a single tap opens the choice between the parts of that key; the word "Colour"
        // on the screen shows that it is open.
        runScript("tap " + digitOfKeyWith("D-5") + "\nadvance 0.5\n");
        EXPECT_NE(presenter.currentScreen().text().find("Colour"), std::string::npos);
        picture(dark ? "tripin-setup-dark.png" : "tripin-setup-light.png");
    }

    // The finger on its way from dot 1 through 2 to 5, at the moment bar 25 lights.
    auto pattern = showScreen<LoginPatternViewController>(PasswordTypes::kPatternLock);
    auto grid = pattern->collectionView();
    // The touch is made by hand because it must not end: the picture needs the line while the
    // finger is still down.
    auto touch = std::make_shared<platform::UITouch>();
    touch->setWindow(window);
    const auto centre = [&](long item) {
        return platform::TouchSynthesizer::centerInWindow(*grid->cellForItemAtIndexPath({0, item}));
    };
    touch->setLocationInWindow(centre(0));
    // The view is found once, where the finger lands, and stays the target of the touch while it
    // moves on.
    touch->setView(window->hitTest(centre(0), nullptr));
    touch->setPhase(platform::UITouchPhase::Began);
    platform::UIApplication::sharedApplication()->sendEvent(platform::UIEvent(platform::UIEventType::Touches, 0, {touch}));
    // Items 1 and 4 are dots 2 and 5, which with the first dot gives the path "125".
    for (long item : {1, 4}) {
        touch->setPhase(platform::UITouchPhase::Moved);
        touch->moveTo(centre(item));
        platform::UIApplication::sharedApplication()->sendEvent(platform::UIEvent(platform::UIEventType::Touches, 0, {touch}));
    }
    EXPECT_EQ(grid->pathValue(), "125");
    // Set directly, so the bar is fully visible in the picture whatever its own animation has
    // reached.
    pattern->linePlaceHolder()->viewWithTag(25)->setAlpha(1);
    picture("pattern-line.png");

    auto password = showScreen<LoginLongPasswordViewController>(PasswordTypes::kLongPassword);
    run("type secret");
    picture("long-password.png");

    auto chooser = std::dynamic_pointer_cast<ChooseLoginTypeViewController>(
        platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName)
            ->instantiateViewControllerWithIdentifier(ChooseLoginTypeViewController::kStoryboardIdentifier));
    ASSERT_TRUE(chooser);
    // The mode is given before the window shows the chooser.
    chooser->setLoginMode(4);
    shown = chooser;
    window = showInWindow(chooser);
    settle();
    picture("login-type-chooser.png");

    // These screens need no passcode, mode or delegate for their picture and are built without the
    // storyboard.
    for (const auto& [name, controller] : std::vector<std::pair<std::string, std::shared_ptr<platform::UIViewController>>>{
             {"login-type-list.png", std::make_shared<LoginTypeViewController>()},
             {"login-type-buttons.png", std::make_shared<LoginTypeButtonViewController>()},
             {"earlier-tripin-credits.png", std::make_shared<TriPinCreditViewController>()}}) {
        shown = controller;
        window = showInWindow(controller);
        settle();
        picture(name);
    }
    auto earlier = std::make_shared<TriPinViewController>();
    // A constant source deals the same keypad in each run, so the picture stays comparable.
    earlier->setRandomSource([] { return 7u; });
    shown = earlier;
    window = showInWindow(earlier);
    settle();
    picture("earlier-tripin.png");
    // One pressed key and a second of waiting lead to the second picture, with the zones.
    earlier->keyPadButtonPressed(3);
    settle(1);
    picture("earlier-tripin-zones.png");
}

}  // namespace
}  // namespace kestrin::test
