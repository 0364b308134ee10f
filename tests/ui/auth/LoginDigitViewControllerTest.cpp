/*
 * Plays a person at the four-digit PIN screen: taps go in as terminal commands, and the outcome is
 * read from the screen's state, its visible text and the event list kept by the fixture's
 * recording delegate. The passcode is stored before a test shows the screen, because a typed code
 * is checked against the stored one. Delayed steps such as the code check happen only once a test
 * lets time pass with settle. A fingerprint answer comes at no fixed moment, so that test polls
 * for it instead.
 */
#include "ui/auth/LoginDigitViewController.h"

#include "auth/TouchIDManager.h"
#include "platform/uikit/UICollectionView.h"
#include "ui/auth/LoginViewFlowLayout.h"
#include "tests/ui/auth/LoginScreenFixture.h"

namespace kestrin::test {
namespace {

class LoginDigitViewControllerTest : public LoginScreenTest {
protected:
    void SetUp() override {
        LoginScreenTest::SetUp();
        // Needs the stores that the base SetUp has just opened. False stores the code without
        // security questions.
        setUpMainPasscode(false);
    }
};

TEST_F(LoginDigitViewControllerTest, EraseRemovesTheLastDigitAndAFifthKeyChangesNothing) {
    showPinScreen();
    EXPECT_EQ(screenText().find("Delete"), std::string::npos) << "the erase key shows with the first digit";
    run("tap 2");
    run("tap 5");
    run("tap Delete");
    EXPECT_EQ(screen->password(), "2");
    // Typing 2 and 5 and erasing once leaves one digit, so just the first of the four locks stays
    // open.
    EXPECT_EQ(screen->openedLocks(), (std::vector<bool>{true, false, false, false}));
    run("tap Delete");
    EXPECT_TRUE(screen->password().empty());
    EXPECT_EQ(screenText().find("Delete"), std::string::npos);
    // Nothing to erase: nothing happens.
    screen->eraseButtonPressed();
    EXPECT_TRUE(screen->password().empty());

    for (const char* key : {"tap 2", "tap 4", "tap 6", "tap 8"}) run(key);
    // The keypad is off while the code is checked: a fifth press is not taken.
    std::string error;
    // Calls the presenter directly because run() fails the test when a command cannot be carried
    // out, and here a refused tap is acceptable.
    presenter.runCommand("tap 9", &error);
    EXPECT_EQ(screen->password(), kPasscode);
    settle(LoginDigitViewController::kSubmitDelay);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"authenticated:2468"}));
}

TEST_F(LoginDigitViewControllerTest, OpeningAndClosingTellTheHostAndAnimatedClosingOffersTouchID) {
    ASSERT_TRUE(TouchIDManager::activateTouchIDWithPassword(kPasscode));
    showPinScreen();
    screen->openLoginControllerAnimated(false, nullptr);
    EXPECT_TRUE(screen->hasToBeOpened());
    screen->closeLoginControllerAnimated(false);
    EXPECT_FALSE(screen->hasToBeOpened());
    EXPECT_FALSE(TouchIDManager::isPopUpOpen()) << "a closing without animation does not prompt";
    screen->openLoginControllerAnimated(true, nullptr);
    // Gives the animated opening time to finish before the closing starts.
    settle(1);
    screen->closeLoginControllerAnimated(true);
    settle(1);
    // The animated closing asked for a fingerprint (the reader matches by
    // default), whose answer may come at any time from here on: it fills the
    // code, which is checked a moment later.
    ASSERT_TRUE(waitFor([&] {
        // Four open locks mean the code is filled in but perhaps not yet checked. Five events mean
        // the check has already reported, after the four open and close events.
        return screen->openedLocks() == std::vector<bool>(4, true) || delegate->events.size() >= 5;
    }));
    settle(0.2);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"open", "close", "open", "close", "authenticated:2468"}));
}

TEST_F(LoginDigitViewControllerTest, TheKeypadIsAGridOfThreeKeysPerRowWithTouchIDBottomLeft) {
    ASSERT_TRUE(TouchIDManager::activateTouchIDWithPassword(kPasscode));
    showPinScreen();
    auto keypad = screen->keypad();
    ASSERT_TRUE(keypad);
    ASSERT_TRUE(std::dynamic_pointer_cast<LoginViewFlowLayout>(keypad->collectionViewLayout()));
    ASSERT_EQ(screen->contentData().size(), 11u);
    EXPECT_EQ(screen->contentData()[9], LoginDigitViewController::kTouchIDKey);
    EXPECT_EQ(screen->contentData()[10], "0");
    const auto frameOf = [&](long item) {
        const auto attributes = keypad->layoutAttributesForItemAtIndexPath(platform::NSIndexPath::indexPathForItem(item, 0));
        // The lambda returns a value, so ASSERT_TRUE would not compile here. A missing key is
        // reported and yields an empty rectangle.
        EXPECT_TRUE(attributes) << item;
        return attributes ? attributes->frame : platform::CGRect{};
    };
    const auto first = frameOf(0);
    // With three keys per row, item 1 is one column to the right of item 0 and item 3 is one row
    // below it.
    const double columnStep = frameOf(1).origin.x - first.origin.x;
    const double rowStep = frameOf(3).origin.y - first.origin.y;
    ASSERT_GT(columnStep, LoginDigitViewController::kKeySize);
    ASSERT_GT(rowStep, LoginDigitViewController::kKeySize);
    for (long item = 0; item < 11; ++item) {
        SCOPED_TRACE(item);
        const auto frame = frameOf(item);
        EXPECT_EQ(frame.size, (platform::CGSize{LoginDigitViewController::kKeySize, LoginDigitViewController::kKeySize}));
        // Item 10, the zero, has 10 % 3 = 1 and 10 / 3 = 3: middle column, fourth row. Touch ID,
        // item 9, falls in column 0 of that row.
        EXPECT_DOUBLE_EQ(frame.origin.x, first.origin.x + columnStep * static_cast<double>(item % 3));
        EXPECT_DOUBLE_EQ(frame.origin.y, first.origin.y + rowStep * static_cast<double>(item / 3));
    }
    // The grid is centred on the screen: as much room left of the first
    // column as right of the last.
    const auto left = keypad->convertRectToView(frameOf(0), nullptr);
    const auto right = keypad->convertRectToView(frameOf(2), nullptr);
    const double screenWidth = keypad->window()->bounds().size.width;
    EXPECT_NEAR(left.origin.x, screenWidth - platform::CGRectGetMaxX(right), 0.5);
    EXPECT_NE(screenText().find("Touch ID"), std::string::npos);
}

TEST_F(LoginDigitViewControllerTest, TouchIDIsOfferedOnlyOnTheMainLockScreen) {
    ASSERT_TRUE(TouchIDManager::activateTouchIDWithPassword(kPasscode));
    for (int mode : {LoginController::Category, LoginController::DeviceKey, LoginController::Collect,
                     LoginController::Setup}) {
        SCOPED_TRACE(mode);
        showPinScreen(mode);
        EXPECT_EQ(screenText().find("Touch ID"), std::string::npos);
        EXPECT_FALSE(screen->isTouchIDAvailable());
    }
    showPinScreen();
    // The mode is still the main lock screen's here, so this flag alone has to withdraw Touch ID.
    screen->setIsForPasswordChange(true);
    EXPECT_FALSE(screen->isTouchIDAvailable());
}

}  // namespace
}  // namespace kestrin::test
