/*
 * Drives the login screen's four-digit, long password, pattern, wheel and TriPin layouts with
 * typed text, taps and strokes, and checks what reaches its delegate. The fixture's show() builds
 * a controller, sets its options and puts it in a window; a test then acts on it and moves the
 * clock on with settle(). Entries come back through CheckingDetailDelegate, which logs each call
 * as a text and tries the entry against the main passcode. That passcode has to exist before the
 * entry is sent, as the delegate tries it at once. Being sent and being right are asserted apart,
 * through events and unlocked.
 */
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "common/DoorNotifications.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITouch.h"
#include "tests/ui/auth/LoginScreenFixture.h"
#include "ui/auth/legacy/CDCircle.h"
#include "ui/auth/legacy/CDCircleGestureRecognizer.h"
#include "ui/auth/legacy/DetailLoginController.h"
#include "ui/auth/legacy/TriPinButton.h"

namespace kestrin::test {
namespace {

// What the universal login screen told its host ("code:2468", "keys:4",
// "cancel", "destroyed"). Like the login controller, it checks each code by
// opening the key file with it: a TriPin entry of four keys is tried in all
// 81 readings (colour, shape or digit name of each key), a set-up entry as
// the four chosen names joined.
class CheckingDetailDelegate : public DetailLoginControllerDelegate {
public:
    void passwordEnteredFromController(const std::string& code, DetailLoginController&) override {
        events.push_back("code:" + code);
        // The empty code, which a lock-out sends at its end, is logged but not tried. Once
        // unlocked is true the || skips further checks, so a later wrong code cannot turn it back
        // to false.
        if (!code.empty()) unlocked = unlocked || AuthenticationManagement::authenticateWithMainPassword(code);
    }
    void passwordArrayEnteredFromController(const std::vector<std::shared_ptr<TriPinButton>>& keys,
                                            const std::vector<std::string>& names, DetailLoginController&) override {
        events.push_back("keys:" + std::to_string(keys.size()));
        // The readings below are numbered for four keys, 3 * 3 * 3 * 3 = 81, and index keys 0 to
        // 3, so another count stops here with just its event.
        if (keys.size() != 4) return;
        if (!names.empty()) {
            std::string joined;
            for (const auto& name : names) joined += name;
            unlocked = unlocked || AuthenticationManagement::authenticateWithMainPassword(joined);
            return;
        }
        // A reading is a number of four base-3 digits, the lowest one for the first key. Reading 5
        // is 2 + 1 * 3, so the first key gives property 2, the second property 1 and the last two
        // property 0. The loop ends at the first reading that opens the key file; a property
        // without a value adds nothing to the candidate.
        for (int reading = 0; reading < 81 && !unlocked; ++reading) {
            std::string candidate;
            for (int k = 0, rest = reading; k < 4; ++k, rest /= 3) candidate += keys[static_cast<std::size_t>(k)]->valueForProperty(rest % 3).value_or("");
            unlocked = AuthenticationManagement::authenticateWithMainPassword(candidate);
        }
    }
    void passwordCanceledFromController(DetailLoginController&) override { events.push_back("cancel"); }
    void autoDestructionCompleted(DetailLoginController&) override { events.push_back("destroyed"); }
    bool isMasterPassword(DetailLoginController&) override { return true; }

    std::vector<std::string> events;
    bool unlocked = false;
};

// One layout of the universal login screen in a key window over a fresh
// device whose main passcode the test sets, driven through the terminal
// front end on the virtual clock.
class DetailLoginControllerTest : public LoginScreenTest {
protected:
    void TearDown() override {
        // The window goes first, then the controller it shows, then the base fixture's state. The
        // delegate is a member and lives until the fixture itself is destroyed, after all three.
        detailWindow.reset();
        detail.reset();
        LoginScreenTest::TearDown();
    }

    // Returns with the screen up and ready for typing. The flags are set before the window shows
    // the view, because the lock-out countdown and the auto-destruction begin as the screen comes
    // up. The closing settle() has already used up kKeyboardDelay when a test starts its own
    // waits, which matters where a test measures time from the start.
    std::shared_ptr<DetailLoginController> show(const char* nib, bool lock = false, bool destruct = false,
                                                bool setup = false) {
        detail = DetailLoginController::make(nib);
        detail->setDelegate(detailDelegate);
        detail->setMustBeLock(lock);
        detail->setMustAutoDestruct(destruct);
        detail->setIsSetupMode(setup);
        // The random numbers are a fixed series, 20, 33, 46 and so on, begun again by each call of
        // show(), so whatever the controller draws from it repeats from run to run.
        detail->setRandomSource([n = 7u]() mutable { return n += 13; });
        detailWindow = showInWindow(detail);
        settle(DetailLoginController::kKeyboardDelay);
        return detail;
    }
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper only:
    // the calling test is marked failed but goes on.
    static void setMainPasscode(const std::string& code, const char* type) {
        ASSERT_TRUE(PasswordClass::mainPassword()->setPasswordForTheFirstTime(code, std::string(type), "", "", "", ""));
    }
    std::filesystem::path shot(const std::string& name) { return picture(name, "auth-legacy"); }
    // Takes the middle of the view's own bounds and converts that to window coordinates. A view 60
    // wide and 40 high gives 30,20 before the conversion.
    platform::CGPoint inWindow(const std::shared_ptr<platform::UIView>& view) {
        const auto b = view->bounds();
        return view->convertPointToWindow({b.size.width / 2, b.size.height / 2});
    }
    // A stroke through the centres of the pattern's dots, in order.
    void drawPattern(const std::vector<long>& dots) {
        // Dots are found by their tag, so {1, 5, 9} becomes one command with three points, a
        // single touch from the first dot to the lift over the last.
        std::ostringstream command;
        command << "stroke";
        for (long dot : dots) {
            const auto p = inWindow(detail->outlets().roundPlaceHolder->viewWithTag(dot));
            command << ' ' << p.x << ',' << p.y;
        }
        run(command.str());
    }
    // A one-finger turn of the wheel: `clicks` moves of 1.2 clicks each,
    // counter-clockwise (up the numbers) when `up`, else clockwise.
    void turnWheel(int clicks, bool up) {
        const auto c = inWindow(detail->outlets().viewForCicle);
        // One of the 100 segments spans 3.6 degrees, so a move covers 4.32, a little over one
        // click, which leaves a margin against rounding. Window y grows downwards, so a falling
        // angle runs counter-clockwise; that is why up has the minus sign.
        const double step = (up ? -1 : 1) * 3.6 * 1.2;
        std::ostringstream command;
        command << "stroke";
        // The loop writes clicks + 1 points, as the first one only puts the finger down. It lies
        // at 270 degrees on a circle of radius 125: cosine 0 and sine -1 put it 125 straight above
        // the wheel's centre.
        for (int i = 0; i <= clicks; ++i) {
            const double a = (270 + i * step) * std::numbers::pi / 180;
            command << ' ' << c.x + 125 * std::cos(a) << ',' << c.y + 125 * std::sin(a);
        }
        run(command.str());
    }

    // Made once with the fixture and handed to each controller that show() builds, so its log runs
    // on across several screens of one test unless the test clears it.
    std::shared_ptr<CheckingDetailDelegate> detailDelegate = std::make_shared<CheckingDetailDelegate>();
    std::shared_ptr<DetailLoginController> detail;
    std::shared_ptr<platform::UIWindow> detailWindow;
};

TEST_F(DetailLoginControllerTest, FourDigitCodeUnlocksTheKeyFileAndEndsTheEntry) {
    setMainPasscode("2468", PasswordTypes::kFourDigit);
    show(DetailLoginController::kFourDigitNib);
    auto field = detail->outlets().iphoneTextField;
    ASSERT_TRUE(field->isFirstResponder());
    run("type 24");
    shot("detail-pin.png");
    EXPECT_TRUE(field->isSecureTextEntry());
    run("type 6");
    // A full second passes so that the check shows three digits are never sent, rather than not
    // sent yet. After the fourth digit the log is read before the clock is moved, to show the
    // pause.
    settle(1);
    EXPECT_TRUE(detailDelegate->events.empty()) << "three digits send nothing";
    run("type 8");
    EXPECT_TRUE(detailDelegate->events.empty()) << "the code goes after a short pause";
    settle(DetailLoginController::kFourDigitDelay);
    EXPECT_EQ(detailDelegate->events, (std::vector<std::string>{"code:2468"}));
    EXPECT_TRUE(detailDelegate->unlocked);
    EXPECT_FALSE(field->superview()) << "a sent code removes the field";
}

TEST_F(DetailLoginControllerTest, FourDigitCodeLongerThanFourOrWrongDoesNotUnlock) {
    setMainPasscode("2468", PasswordTypes::kFourDigit);
    show(DetailLoginController::kFourDigitNib);
    // The changed text is handed straight to the controller, past the field. 24681 begins with the
    // right code, so cutting it to four characters would unlock. 1111 has the right length and is
    // sent although it is wrong, since the check is the delegate's work.
    detail->textFieldiPhoneChanged("24681");
    settle(1);
    EXPECT_TRUE(detailDelegate->events.empty()) << "five characters send nothing";
    detail->textFieldiPhoneChanged("1111");
    settle(1);
    EXPECT_EQ(detailDelegate->events, (std::vector<std::string>{"code:1111"}));
    EXPECT_FALSE(detailDelegate->unlocked);
}

TEST_F(DetailLoginControllerTest, LongPasswordUnlocksOnReturnAndNotWhenEmpty) {
    setMainPasscode("correct horse 7", PasswordTypes::kLongPassword);
    show(DetailLoginController::kLongPasswordNib);
    auto ok = detail->confirmationButton();
    ASSERT_TRUE(ok);
    EXPECT_FALSE(ok->isEnabled());
    // Return is a second way to confirm beside the button, so an empty password has to be turned
    // down here too, not just by the disabled button.
    run("return");
    settle(1);
    EXPECT_TRUE(detailDelegate->events.empty()) << "an empty password is not sent";
    run("type correct horse 7");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(detail->outlets().passwordField->isSecureTextEntry());
    shot("detail-password.png");
    run("return");
    settle();
    EXPECT_EQ(detailDelegate->events, (std::vector<std::string>{"code:correct horse 7"}));
    EXPECT_TRUE(detailDelegate->unlocked);
    EXPECT_FALSE(detail->outlets().passwordField->superview());
}

TEST_F(DetailLoginControllerTest, PatternStrokeSendsTheDotsInStrokeOrderAndUnlocks) {
    setMainPasscode("15963", PasswordTypes::kPatternLock);
    show(DetailLoginController::kPatternPhoneNib);
    EXPECT_FALSE(detail->allowSwipeGesture());
    // A first, wrong stroke: 1, 5, 9 and back to 5, 1 again.
    drawPattern({1, 5, 9, 5, 1});
    settle(1);
    // The stroke comes back over dots 5 and 1 and both appear a second time, so a dot already used
    // counts again.
    EXPECT_EQ(detailDelegate->events, (std::vector<std::string>{"code:15951"}));
    EXPECT_FALSE(detailDelegate->unlocked);
    // The next touch starts afresh.
    drawPattern({1, 5, 9, 6, 3});
    settle(1);
    EXPECT_EQ(detailDelegate->events.back(), "code:15963");
    EXPECT_TRUE(detailDelegate->unlocked);
    EXPECT_EQ(detail->currentSign(), -1);
}

TEST_F(DetailLoginControllerTest, PatternLiftOverNoDotSendsNothingAndTheLabelMasksTheCode) {
    setMainPasscode("159", PasswordTypes::kPatternLock);
    show(DetailLoginController::kPatternNib);
    // These points lie in the window's top left corner, away from the dots, so the touch ends
    // without having picked one up. The wait then shows that no empty code follows later either.
    run("stroke 2,2 5,5 8,8");
    settle(1);
    EXPECT_TRUE(detailDelegate->events.empty());
    // Mid-stroke the label shows one mark per dot, never the dot numbers.
    auto touch = std::make_shared<platform::UITouch>();
    // The touch is built by hand because a stroke command runs through to the lift, while the
    // label, dots and lines have to be looked at halfway. The same UITouch is moved and kept in
    // one set, so began, moved and ended belong to a single finger.
    touch->setView(detail->view());
    touch->setWindow(detailWindow);
    touch->setLocationInWindow(inWindow(detail->outlets().roundPlaceHolder->viewWithTag(1)));
    platform::UITouchSet one{touch};
    detail->touchesBegan(one, platform::UIEvent(platform::UIEventType::Touches, 0, one));
    touch->moveTo(inWindow(detail->outlets().roundPlaceHolder->viewWithTag(5)));
    detail->touchesMoved(one, platform::UIEvent(platform::UIEventType::Touches, 0, one));
    touch->moveTo(inWindow(detail->outlets().roundPlaceHolder->viewWithTag(9)));
    detail->touchesMoved(one, platform::UIEvent(platform::UIEventType::Touches, 0, one));
    EXPECT_EQ(detail->outlets().passwordLabel->text().value_or(""), "***");
    EXPECT_EQ(detail->outlets().roundPlaceHolder->viewWithTag(9)->alpha(), 1);
    // A line's tag joins the numbers of its two dots: 59 runs from dot 5 to dot 9. The last of the
    // subviews is drawn on top, so after the second move this line has to be there.
    EXPECT_EQ(detail->outlets().linePlaceHolder->viewWithTag(59)->superview()->subviews().back()->tag(), 59)
        << "the flashed line comes to the front";
    shot("detail-pattern.png");
    detail->touchesEnded(one, platform::UIEvent(platform::UIEventType::Touches, 0, one));
    settle(1);
    EXPECT_EQ(detailDelegate->events, (std::vector<std::string>{"code:159"}));
    EXPECT_TRUE(detailDelegate->unlocked);
}

TEST_F(DetailLoginControllerTest, WheelNumbersJoinedWithoutPaddingUnlockALongPassword) {
    show(DetailLoginController::kWheelNib);
    EXPECT_FALSE(detail->allowSwipeGesture());
    ASSERT_TRUE(detail->wheel());
    EXPECT_EQ(detail->wheel()->numberOfSegments(), 100);
    EXPECT_TRUE(detail->outlets().wheelCancelButton->isHidden());
    shot("detail-wheel.png");
    // Each lift closes a number, and the next turn goes on from where the wheel stands: 12 up
    // gives 12, then 5 down gives 7.
    turnWheel(12, true);
    EXPECT_EQ(detail->wheelField(0), "12");
    turnWheel(5, false);
    turnWheel(3, true);
    // Erasing after two numbers leaves one.
    ASSERT_EQ(detail->fieldTofill(), 4);
    // fieldTofill counts from 1 and names the next field, while wheelField counts from 0. Three
    // finished turns make it 4; erasing steps back to 3 and empties the third number, index 2, so
    // the next turn fills that field again.
    detail->wheelCancelButtonPressed();
    EXPECT_EQ(detail->fieldTofill(), 3);
    EXPECT_EQ(detail->wheelField(2), "");
    EXPECT_FALSE(detail->outlets().wheelCancelButton->isHidden());
    turnWheel(30, true);
    shot("detail-wheel-turned.png");
    // From 41, 35 clicks down give 6. The fourth number moves fieldTofill to 5, past the last
    // field, and the code goes out after kWheelDelay.
    turnWheel(35, false);
    ASSERT_EQ(detail->fieldTofill(), 5);
    const std::string code = detail->wheelField(0) + detail->wheelField(1) + detail->wheelField(2) + detail->wheelField(3);
    // 12, 7, 41 and 6: single digits stay single.
    EXPECT_EQ(code, "127416");
    // The key file is made before the pause after the fourth number: the screen reads nothing from it.
    setMainPasscode(code, PasswordTypes::kLongPassword);
    settle(DetailLoginController::kWheelDelay);
    EXPECT_EQ(detailDelegate->events, (std::vector<std::string>{"code:" + code}));
    EXPECT_TRUE(detailDelegate->unlocked);
    // A sent code ends the entry: a further turn changes nothing.
    turnWheel(4, true);
    settle(1);
    EXPECT_EQ(detailDelegate->events.size(), 1u);
    EXPECT_EQ(detail->fieldTofill(), 5);
}

TEST_F(DetailLoginControllerTest, TriPinKeysUnlockInOneOfTheirReadings) {
    show(DetailLoginController::kTriPinNib);
    const auto& pad = detail->triPinKeyPad();
    ASSERT_EQ(pad.size(), 10u);
    // The key names are read from the pad, so the screen has to be up before the passcode can be
    // made. It mixes the readings: colour of key 3, digit of key 1, shape of key 4, colour of key
    // 1. Key 1 thus counts in two different ways within one code.
    setMainPasscode(pad[3]->colorName() + pad[1]->keyName() + pad[4]->logoName() + pad[1]->colorName(), PasswordTypes::kTriPin);
    shot("detail-tripin.png");
    for (const char* key : {"tap Key 3", "tap Key 1", "tap Key 4"}) run(key);
    // On this layout the return button takes back the last key: three entered become two, and keys
    // 4 and 1 then complete 3, 1, 4, 1.
    detail->returnButtonPressed();
    EXPECT_EQ(detail->triPinPasswordCounter(), 2);
    for (const char* key : {"tap Key 4", "tap Key 1"}) run(key);
    EXPECT_TRUE(detailDelegate->events.empty()) << "the keys go after a short pause";
    settle(DetailLoginController::kTriPinDelay);
    EXPECT_EQ(detailDelegate->events, (std::vector<std::string>{"keys:4"}));
    EXPECT_TRUE(detailDelegate->unlocked);
    // Back at 0 entries the counter stays at 0.
    detail->cancelButtonPressed();
    detail->returnButtonPressed();
    EXPECT_EQ(detail->triPinPasswordCounter(), 0);
}

TEST_F(DetailLoginControllerTest, TriPinSetUpChoosesOnePartPerKeyAndTheDismissAddsNothing) {
    show(DetailLoginController::kTriPinNib, false, false, true);
    const auto& pad = detail->triPinKeyPad();
    setMainPasscode(pad[2]->colorName() + pad[7]->logoName() + pad[0]->keyName() + pad[2]->keyName(), PasswordTypes::kTriPin);
    // Each entry takes two taps, one on the key to open its fan and one on the part to keep. The
    // pairs follow the order of the passcode above, and key 2 comes twice with different parts.
    const std::vector<std::pair<const char*, const char*>> choices{
        {"tap Key 2", "tap Colour"}, {"tap Key 7", "tap Shape"}, {"tap Key 0", "tap Digit"}, {"tap Key 2", "tap Digit"}};
    for (std::size_t i = 0; i < choices.size(); ++i) {
        run(choices[i].first);
        // The fan must have finished opening before a part is tapped, and finished closing before
        // the next key, so each tap is followed by this wait.
        settle(DetailLoginController::kTriPinFanDuration);
        if (i == 1) {
            shot("detail-tripin-setup.png");
            // Closing a fan with the dismiss button adds nothing; the key is pressed again.
            detail->dismissButtonForTriPinSetup()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
            settle(DetailLoginController::kTriPinFanDuration);
            // The one entry is the colour of key 2. Key 7 was pressed, but its fan closed without
            // a choice, so it has not been counted.
            EXPECT_EQ(detail->triPinPasswordCounter(), 1);
            EXPECT_TRUE(detail->dismissButtonForTriPinSetup()->isHidden());
            run(choices[i].first);
            settle(DetailLoginController::kTriPinFanDuration);
        }
        run(choices[i].second);
        settle(DetailLoginController::kTriPinFanDuration);
    }
    settle(DetailLoginController::kTriPinDelay);
    EXPECT_EQ(detailDelegate->events, (std::vector<std::string>{"keys:4"}));
    EXPECT_TRUE(detailDelegate->unlocked);
}

TEST_F(DetailLoginControllerTest, LockOutCountsDownFifteenSecondsAndSendsTheEmptyCodeOnce) {
    struct Case {
        const char* what;
        bool allowFirst;
    };
    // Both cases must end with the same single empty code. In the first the end of the countdown
    // sends it; in the second AllowChangePassword does, and neither its second call nor the
    // countdown sends another.
    for (const Case& c : {Case{"the countdown ends it", false}, Case{"the presenter allows a change first", true}}) {
        SCOPED_TRACE(c.what);
        detailDelegate->events.clear();
        show(DetailLoginController::kFourDigitNib, true);
        EXPECT_EQ(detail->outlets().stillNSeconds->text().value_or(""), "Still 15 s.");
        if (c.allowFirst) {
            detail->AllowChangePassword();
            detail->AllowChangePassword();
            EXPECT_EQ(detailDelegate->events, (std::vector<std::string>{"code:"}));
        }
        settle(14);
        EXPECT_EQ(detail->outlets().stillNSeconds->text().value_or(""), "Still 1 s.");
        EXPECT_EQ(detailDelegate->events.size(), c.allowFirst ? 1u : 0u);
        settle(1);
        EXPECT_EQ(detail->outlets().stillNSeconds->text().value_or(""), "Still 0 s.");
        // Ten seconds beyond the end would bring out a timer that kept running, as a second empty
        // code or a remaining time below 0.
        settle(10);
        EXPECT_EQ(detailDelegate->events, (std::vector<std::string>{"code:"}));
        EXPECT_EQ(detail->lockRemainingTime(), 0);
    }
}

TEST_F(DetailLoginControllerTest, AutoDestructionAnnouncesItselfAndCompletesAfterFiveSeconds) {
    int announced = 0;
    // Added before show(), because the notification is posted while the screen comes up and a
    // later observer would miss it.
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        DetailLoginController::kAutodestructionActivatedNotification, nullptr,
        [&](const platform::NSNotification&) { ++announced; });
    show(DetailLoginController::kFourDigitNib, false, true);
    EXPECT_EQ(announced, 1);
    // show() has already spent kKeyboardDelay, so taking it off puts the clock at 2.5 s, half of
    // the five seconds, and the bar near 0.5. The later 2.7 s bring it to 5.2 s, just past the
    // end.
    settle(2.5 - DetailLoginController::kKeyboardDelay);
    EXPECT_NEAR(detail->outlets().autodestructProgressBar->progress(), 0.5, 0.03);
    EXPECT_TRUE(detailDelegate->events.empty());
    shot("detail-autodestruction.png");
    settle(2.7);
    EXPECT_EQ(detailDelegate->events, (std::vector<std::string>{"destroyed"}));
    settle(5);
    EXPECT_EQ(detailDelegate->events.size(), 1u);
    // The block refers to the local variable announced, so the observer must be gone before the
    // test returns. The checks above are EXPECTs, which do not leave the test early, so this line
    // is reached even when one fails.
    platform::NSNotificationCenter::defaultCenter().removeObserver(observer);
}

TEST_F(DetailLoginControllerTest, CancelAndDoorHandOverTheKeyboard) {
    show(DetailLoginController::kFourDigitNib);
    auto field = detail->outlets().iphoneTextField;
    ASSERT_TRUE(field->isFirstResponder());
    // The closing door takes the keyboard from the field and the opened door gives it back, with
    // no touch on the screen in between.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kLockDoorWillCloseNotification);
    EXPECT_FALSE(field->isFirstResponder());
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kLockDoorDidOpenNotification);
    EXPECT_TRUE(field->isFirstResponder());
    run("tap Cancel");
    EXPECT_EQ(detailDelegate->events, (std::vector<std::string>{"cancel"}));
}

}  // namespace
}  // namespace kestrin::test
