/*
 * Checks the login screen whose keys each carry a colour, a digit and a shape, so that one press
 * can be read in three ways. Codes are entered by looking up the key that carries a wanted part,
 * because the keypad is dealt anew and a part does not keep its place. Several tests compare the
 * keys shown with the keys recorded, since presses are judged by the record. Unlocking, category,
 * collecting and set-up modes are covered, with their effect on the delegate, the tries counter
 * and the decoy state.
 */
#include "ui/auth/tripin/LoginTripinViewController.h"

#include "auth/CategoryCodeChecker.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "store/PasswordClassFake.h"
#include "tests/ui/auth/TripinScreenFixture.h"
#include "ui/auth/tripin/TripinPassword.h"
#include "ui/auth/tripin/TripinSetupButtonExpansionViewController.h"

namespace kestrin::test {
namespace {

// The main code part by part, in the order of entry. The delegate reports it joined into one text,
// kColours.
const std::vector<std::string> kRight = {"C-Red", "C-Blue", "C-Green", "C-Yellow"};
// Shares no colour with the main code. As that code consists of colours alone, no digit or shape
// on the pressed keys can turn this entry into a right one.
const std::vector<std::string> kWrong = {"C-White", "C-Brown", "C-Gray", "C-Pink"};

class LoginTripinViewControllerTest : public TripinScreenTest {
protected:
    void SetUp() override {
        TripinScreenTest::SetUp();
        setUpTripinPasscode();
    }
    // A wrong entry and its shake, after which it is counted.
    void enterWrong() {
        enterColours(kWrong);
        // The extra 0.2 s lets the shake finish, so the tries counter and the newly dealt keypad
        // are settled before a test reads them or enters another code.
        settle(LoginTripinViewController::kShakeDuration + 0.2);
    }
    // In set-up: presses the key carrying the part, waits for the split and chooses that part.
    void choosePart(const std::string& part) {
        // The key is looked up at each call, so the same part can be chosen again after the keypad
        // has changed.
        run("tap " + digitOfKeyWith(part));
        settle(0.5);
        // The first letter of the part picks the button: "C-Pink" takes Colour, "D-7" takes Digit
        // and anything else, such as "S-Heart", takes Shape.
        const char* button = part[0] == 'C' ? "Colour" : part[0] == 'D' ? "Digit" : "Shape";
        run(std::string("tap ") + button);
        settle(0.6);
    }
};

TEST_F(LoginTripinViewControllerTest, FourColoursUnlockWhereverTheyWereDealt) {
    showTripinScreen();
    // If these two differed, a press would be judged by another key than the one the user sees.
    EXPECT_EQ(shownKeys(), recordedKeys());
    enterWrong();
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_EQ(tripin->triesCount(), 1);
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
    // The wrong code dealt a new keypad, and it is the one on screen.
    EXPECT_EQ(shownKeys(), recordedKeys());

    enterColours(kRight);
    // The event carries the matching code, not the keys pressed or their other readings.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{std::string("authenticated:") + kColours}));
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
    EXPECT_EQ(tripin->triesCount(), 0);
}

TEST_F(LoginTripinViewControllerTest, AfterALockOutTheKeysShownAreTheKeysRecorded) {
    showTripinScreen();
    for (int i = 0; i < 3; ++i) enterWrong();
    ASSERT_TRUE(tripin->loginLockedViewController());
    // Long enough for the lock-out to end by itself. The keypad then uncovered must be the one by
    // which the next presses are read, which the right code below confirms.
    settle(17);
    EXPECT_FALSE(tripin->loginLockedViewController());
    EXPECT_EQ(shownKeys(), recordedKeys());
    enterColours(kRight);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{std::string("authenticated:") + kColours}));
}

TEST_F(LoginTripinViewControllerTest, TheDecoyCodeIsTriedAfterEveryReadingOfTheMainCodeAndOnlyInModeZero) {
    // The decoy code: the four digits of the keys pressed for the main code
    // (another reading of the same keys); the main code wins.
    ASSERT_TRUE(PasswordClass::fakePassword()->setPasswordForTheFirstTime(
        std::string("S-+S-+S-+S-+"), std::string(PasswordTypes::kTriPin), "", "", "", ""));
    struct Case {
        const char* name;
        int mode;
        std::vector<std::string> parts;
        std::vector<std::string> events;
        bool decoyState;
        int triesAfter;
    };
    // The decoy code is the plus shape four times. In mode 0 it logs in and turns the decoy state
    // on; in mode 1 it is not accepted, reports nothing and counts as one wrong try.
    const std::vector<Case> cases = {
        {"main code", LoginController::Unlock, kRight, {std::string("authenticated:") + kColours}, false, 0},
        {"decoy code, mode 0", LoginController::Unlock, {"S-+", "S-+", "S-+", "S-+"}, {"authenticated:S-+S-+S-+S-+"}, true, 0},
        {"decoy code, mode 1", LoginController::Category, {"S-+", "S-+", "S-+", "S-+"}, {}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Login, decoy state and events outlive a row. Without this reset the decoy state turned
        // on by the second row would still be on in the third, which expects it off.
        AuthenticationManagement::logOut();
        ContextManagement::sharedInstance()->setFakeSafeState(false);
        delegate->events.clear();
        delegate->logsIn = c.mode == LoginController::Unlock;
        showTripinScreen(c.mode);
        // The checker is set once the screen exists and before the first key is pressed, so the
        // whole entry is made with it in place.
        if (c.mode == LoginController::Category) tripin->setCodeChecker(std::make_shared<CategoryCodeChecker>(nullptr));
        enterColours(c.parts);
        // A refused code is counted after its shake. The accepted rows wait as well, so that one
        // sequence of steps serves the whole table.
        settle(LoginTripinViewController::kShakeDuration + 0.2);
        EXPECT_EQ(delegate->events, c.events);
        EXPECT_EQ(ContextManagement::sharedInstance()->fakeSafeState(), c.decoyState);
        EXPECT_EQ(tripin->triesCount(), c.triesAfter);
    }
}

TEST_F(LoginTripinViewControllerTest, OpeningFliesTheKeysOffAndDealsTheNextKeypadOffScreen) {
    showTripinScreen();
    enterColours(kRight);
    ASSERT_EQ(delegate->events.size(), 1u);
    tripin->openLoginControllerAnimated(true, nullptr);
    settle(1);
    EXPECT_TRUE(tripin->hasToBeOpened());
    EXPECT_EQ(shownKeys(), recordedKeys());
    auto keypad = tripin->collectionView();
    // Samples from different places of the keypad. A horizontal shift other than 0 means that the
    // key is away from its resting place.
    for (long item : {0L, 2L, 10L}) {
        SCOPED_TRACE(item);
        EXPECT_NE(keypad->cellForItemAtIndexPath({0, item})->transform().tx, 0) << "laid out off screen";
    }
    // Closing without animation puts the keys back at once, so no settling is needed before the
    // checks.
    tripin->closeLoginControllerAnimated(false);
    EXPECT_EQ(keypad->cellForItemAtIndexPath({0, 0})->transform().tx, 0);
    EXPECT_FALSE(tripin->hasToBeOpened());
}

TEST_F(LoginTripinViewControllerTest, CollectingHandsOverTheEightyOneReadingsOnce) {
    showTripinScreen(LoginController::Collect);
    pressKeysWith({"C-Red", "C-Red", "S-Star", "D-4"});
    // Taken before the extra press and the submission, so the expected readings come from exactly
    // the four presses above.
    const auto pressed = tripin->tripinPassword();
    // A fifth press records nothing.
    run("tap " + digitOfKeyWith("C-White"));
    settle(LoginTripinViewController::kSubmitDelay);
    ASSERT_EQ(delegate->events.size(), 1u);
    const auto readings = TripinPassword::allTripinPasswordsToCheckWithTripinButtons(pressed);
    ASSERT_TRUE(readings);
    EXPECT_EQ(delegate->events[0], "entered:" + TripinPassword::joinedCandidates(*readings));
    // Each of the four keys has three readings, so there are 3 x 3 x 3 x 3 = 81 candidates, joined
    // by 80 commas.
    EXPECT_EQ(std::count(delegate->events[0].begin(), delegate->events[0].end(), ','), 80);
    // The host asks for another try: the keypad dealt again is the one shown.
    tripin->resetLoginController();
    EXPECT_EQ(shownKeys(), recordedKeys());
    EXPECT_TRUE(tripin->tripinPassword().empty());
}

TEST_F(LoginTripinViewControllerTest, SetUpStoresExactlyThePartsChosenAndConfirmsThem) {
    showTripinScreen(LoginController::Setup);
    const std::vector<std::string> parts = {"C-Pink", "D-7", "S-Heart", "C-Pink"};
    choosePart(parts[0]);
    EXPECT_EQ(tripin->password(), "C-Pink");
    // A cancelled choice records nothing and keeps the erase key hidden.
    run("tap " + digitOfKeyWith("D-3"));
    // Gives the split time to show its buttons; Cancel then closes it without choosing a part.
    settle(0.5);
    run("tap Cancel");
    settle(0.6);
    EXPECT_EQ(tripin->password(), "C-Pink");
    EXPECT_FALSE(tripin->tripinSetupController());
    // Erase takes the last part away.
    choosePart("S-Star");
    run("tap Delete");
    EXPECT_EQ(tripin->password(), "C-Pink");
    // Starts at 1 because the first part is still recorded after the cancelled choice and the
    // erased star.
    for (std::size_t i = 1; i < parts.size(); ++i) choosePart(parts[i]);
    settle(1);
    // The fourth part completes the first entry. The screen then asks for the code again on a
    // keypad that must again match its record.
    EXPECT_TRUE(tripin->isConfirmation());
    EXPECT_NE(screenText().find("Confirm your passcode"), std::string::npos);
    EXPECT_EQ(shownKeys(), recordedKeys());
    for (const auto& part : parts) choosePart(part);
    settle(1);
    // The host hears of the code once, after the second entry has matched the first.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"setup:C-PinkD-7S-HeartC-Pink"}));
}

TEST_F(LoginTripinViewControllerTest, ADecoyCodeEqualToTheMainCodeIsRefusedAndTheNewKeypadIsShown) {
    showTripinScreen(LoginController::Setup);
    // Marks the code being set up as the decoy before any part is chosen.
    tripin->setIsFake(true);
    for (const auto& part : kRight) choosePart(part);
    // The refusal is already on screen after the fourth part, so a clash with the main code is
    // reported without asking for a confirmation.
    EXPECT_NE(screenText().find("Already in use"), std::string::npos) << screenText();
    run("tap OK");
    settle(1);
    // After the refusal, set-up starts over with an empty first entry.
    EXPECT_FALSE(tripin->isConfirmation());
    EXPECT_TRUE(tripin->password().empty());
    EXPECT_EQ(shownKeys(), recordedKeys());
    EXPECT_TRUE(delegate->events.empty());
}

}  // namespace
}  // namespace kestrin::test
