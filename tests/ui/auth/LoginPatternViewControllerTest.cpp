/*
 * Draws strokes across the nine-dot pattern screen and checks which digits come out of them. A
 * string of dot numbers is turned into window points, sent as one stroke command, and followed by
 * the pause after which the screen acts on the path. In collecting mode the delegate receives the
 * path itself, which shows how dots are picked up; the other modes show how a path is checked,
 * counted or confirmed. Dot positions are read from the live cells, so a screen must be shown
 * before anything is drawn.
 */
#include "ui/auth/LoginPatternViewController.h"

#include <cstdio>

#include "auth/CategoryCodeChecker.h"
#include "platform/terminal/TouchSynthesizer.h"
#include "tests/ui/auth/LoginScreenFixture.h"
#include "ui/auth/LoginPatternCollectionView.h"
#include "ui/auth/LoginPatternCollectionViewCell.h"
#include "ui/auth/LoginPatternLineView.h"

namespace kestrin::test {
namespace {

// The pattern screen over a real key file whose main passcode is the pattern
// "14789"; strokes go through the terminal's `stroke` command in window points.
class LoginPatternViewControllerTest : public LoginScreenTest {
protected:
    void SetUp() override {
        LoginScreenTest::SetUp();
        // Stored with the pattern type, and with empty strings in place of the security questions
        // and answers.
        ASSERT_TRUE(PasswordClass::mainPassword()->setPasswordForTheFirstTime(
            std::string("14789"), std::string(PasswordTypes::kPatternLock), "", "", "", ""));
    }
    void TearDown() override {
        // Released ahead of the base TearDown, which drops the window and then resets the stores.
        pattern.reset();
        LoginScreenTest::TearDown();
    }
    void showPatternScreen(int mode = LoginController::Unlock, bool dark = false) {
        pattern = std::dynamic_pointer_cast<LoginPatternViewController>(
            LoginScreens::loginControllerForPasswordType(std::string(PasswordTypes::kPatternLock)));
        ASSERT_TRUE(pattern);
        pattern->setMode(mode);
        pattern->setIsDarkMode(dark);
        pattern->setDelegate(delegate);
        window = showInWindow(pattern);
        settle();
    }
    // The window point at the centre of a dot (1 to 9).
    platform::CGPoint dot(long number) {
        // Dots count from 1 and items from 0, so dot 5 is item 4 of section 0.
        auto cell = pattern->collectionView()->cellForItemAtIndexPath({0, number - 1});
        return platform::TouchSynthesizer::centerInWindow(*cell);
    }
    static std::string point(platform::CGPoint p) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f,%.1f", p.x, p.y);
        return text;
    }
    // A stroke through the centres of the dots, then the pause before the check.
    void draw(const std::string& dots, const std::string& ending = "") {
        std::string command = "stroke";
        // For "14" this builds "stroke x1,y1 x4,y4". The ending is appended as it is, so it must
        // bring its own leading blank, as " cancel" does.
        for (char d : dots) command += " " + point(dot(d - '0'));
        run(command + ending);
        settle(LoginPatternViewController::kSubmitDelay);
    }

    std::shared_ptr<LoginPatternViewController> pattern;
};

TEST_F(LoginPatternViewControllerTest, StrokesGiveTheDotsInTheOrderTheFingerEnteredThem) {
    showPatternScreen(LoginController::Collect);
    struct Case {
        const char* through;
        const char* sent;
    };
    // "121" and "12321" show that a dot counts again when the finger comes back to it, and "5"
    // that a single dot is a complete path.
    for (const Case& c : {Case{"14789", "entered:14789"}, Case{"121", "entered:121"}, Case{"5", "entered:5"},
                          Case{"12321", "entered:12321"}}) {
        SCOPED_TRACE(c.through);
        delegate->events.clear();
        draw(c.through);
        EXPECT_EQ(delegate->events, (std::vector<std::string>{c.sent}));
    }
    // From dot 1 to dot 3 along the top edge of the row, outside dot 2's ring.
    delegate->events.clear();
    // A height 4 points below the top of the grid. The stroke rises from dot 1 to this line,
    // passes above dot 2 and comes down on dot 3, so the path is 13 and not 123.
    const double top = pattern->collectionView()->convertPointToWindow({0, 4}).y;
    run("stroke " + point(dot(1)) + " " + point({dot(1).x, top}) + " " + point({dot(2).x, top}) + " " +
        point({dot(3).x, top}) + " " + point(dot(3)));
    settle(LoginPatternViewController::kSubmitDelay);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"entered:13"}));
}

TEST_F(LoginPatternViewControllerTest, ACancelledTouchSendsNothingAndLeavesTheGridEmpty) {
    showPatternScreen(LoginController::Collect);
    draw("123", " cancel");
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_TRUE(pattern->collectionView()->pathValue().empty());
    // Leaves time for anything still pending after the cancelled touch before the dots are
    // inspected.
    settle(1);
    for (long i = 0; i < 9; ++i) {
        auto cell = std::dynamic_pointer_cast<LoginPatternCollectionViewCell>(
            pattern->collectionView()->cellForItemAtIndexPath({0, i}));
        EXPECT_FALSE(cell->isFull()) << i;
    }
}

TEST_F(LoginPatternViewControllerTest, TwentyBarsJoinNeighbouringDotsAndNoneJoinsFarDots) {
    showPatternScreen(LoginController::Collect);
    struct Case {
        long type;
        std::vector<long> tags;
    };
    // A tag is the two dots a bar joins, lower number first: 24 joins dots 2 and 4. Across the 3
    // by 3 grid the numbers differ by 1 in a row, 3 in a column, 2 on a rising diagonal and 4 on a
    // falling one. That gives 6 + 6 + 4 + 4 = 20 bars.
    const std::vector<Case> cases = {{LoginPatternLineView::Horizontal, {12, 23, 45, 56, 78, 89}},
                                     {LoginPatternLineView::Vertical, {14, 25, 36, 47, 58, 69}},
                                     {LoginPatternLineView::UpDiagonal, {24, 35, 57, 68}},
                                     {LoginPatternLineView::DownDiagonal, {15, 26, 48, 59}}};
    for (const auto& c : cases) {
        for (long tag : c.tags) {
            SCOPED_TRACE(tag);
            auto line = std::dynamic_pointer_cast<LoginPatternLineView>(pattern->linePlaceHolder()->viewWithTag(tag));
            ASSERT_TRUE(line);
            EXPECT_EQ(line->lineType(), c.type);
            EXPECT_EQ(line->alpha(), 0) << "bars are hidden between strokes";
        }
    }
    // These pairs skip a dot in a row, column or diagonal, or, like 16, lie on no common line.
    for (long far : {13, 17, 19, 37, 79, 16}) EXPECT_FALSE(pattern->linePlaceHolder()->viewWithTag(far)) << far;
    // Dots that are not neighbours still join the path, with no bar.
    draw("19");
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"entered:19"}));
}

TEST_F(LoginPatternViewControllerTest, TheRightPatternUnlocksAndAWrongOneCountsAfterTheShake) {
    showPatternScreen();
    // One dot short of "14789", to show that the beginning of the right pattern is not enough.
    draw("1478");
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_FALSE(pattern->collectionView()->isUserInteractionEnabled()) << "no touch until the shake ends";
    // The wrong try is already known but enters the count only when the shake is over.
    EXPECT_EQ(pattern->triesCount(), 0);
    settle(LoginPatternViewController::kShakeDuration);
    EXPECT_EQ(pattern->triesCount(), 1);
    EXPECT_TRUE(pattern->collectionView()->isUserInteractionEnabled());
    draw("14789");
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"authenticated:14789"}));
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
}

TEST_F(LoginPatternViewControllerTest, TheDecoyPatternOpensTheDecoyVaultOnlyOnTheMainLockScreen) {
    ASSERT_TRUE(PasswordClass::fakePassword()->setPasswordForTheFirstTime(
        std::string("357"), std::string(PasswordTypes::kPatternLock), "", "", "", ""));
    showPatternScreen();
    draw("357");
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"authenticated:357"}));
    // The recording delegate reads this same flag to choose between the decoy login and the main
    // one.
    EXPECT_TRUE(ContextManagement::sharedInstance()->fakeSafeState());

    AuthenticationManagement::logOut();
    // Cleared so that a true value further down could only come from the second drawing.
    ContextManagement::sharedInstance()->setFakeSafeState(false);
    delegate->events.clear();
    // The second half is about what the screen reports, so the delegate must not log in by itself.
    delegate->logsIn = false;
    showPatternScreen(LoginController::Category);
    // Replaces the check for this screen, and must be in place before the stroke. The decoy
    // pattern is then an ordinary wrong try.
    pattern->setCodeChecker(std::make_shared<CategoryCodeChecker>(nullptr));
    draw("357");
    settle(LoginPatternViewController::kShakeDuration);
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_FALSE(ContextManagement::sharedInstance()->fakeSafeState());
    EXPECT_EQ(pattern->triesCount(), 1);
}

TEST_F(LoginPatternViewControllerTest, SetUpAsksTwiceAndRefusesTheMainPatternAsDecoy) {
    showPatternScreen(LoginController::Setup);
    // The first drawing only brings up the request to confirm. The setup event comes after the
    // second, matching one.
    draw("357");
    settle(0.1);
    EXPECT_NE(screenText().find("Confirm your passcode"), std::string::npos);
    draw("357");
    settle(0.1);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"setup:357"}));

    delegate->events.clear();
    showPatternScreen(LoginController::Setup);
    // Marks the new code as the decoy's. The pattern drawn next is the main one stored in SetUp,
    // so it is turned down before any confirmation.
    pattern->setIsFake(true);
    draw("14789");
    EXPECT_NE(screenText().find("Already in use"), std::string::npos);
    EXPECT_FALSE(pattern->isConfirmation());
    EXPECT_TRUE(delegate->events.empty());
}

}  // namespace
}  // namespace kestrin::test
