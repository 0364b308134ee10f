/*
 * Checks that the password type choosers list the right types and report the picked one by its
 * screen identifier, and that each stored identifier leads back to a suitable login screen. The
 * current chooser comes from the storyboard through showChooser, while two earlier ones are
 * constructed directly. One recording delegate serves all three, so their reports land in a single
 * list in the order of the taps. The last test needs no window: it asks LoginScreens for a
 * controller and looks at its class.
 */
#include "ui/auth/ChooseLoginTypeViewController.h"

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboard.h"
#include "tests/ui/auth/LoginScreenFixture.h"
#include "ui/auth/LoginLongPasswordViewController.h"
#include "ui/auth/LoginPatternViewController.h"
#include "ui/auth/LoginTypeButtonViewController.h"
#include "ui/auth/LoginTypeViewController.h"
#include "ui/auth/tripin/LoginTripinViewController.h"

namespace kestrin::test {
namespace {

// Implements the delegate interface of each of the three choosers. They differ in their arguments,
// but only the type string is kept.
class RecordingChooserDelegate : public ChooseLoginTypeViewControllerDelegate,
                                 public LoginTypeViewControllerDelegate,
                                 public LoginTypeButtonViewControllerDelegate {
public:
    void loginTypeViewControllerDidChoosePasswordType(const std::string& type) override { chosen.push_back(type); }
    void loginTypeViewControllerPasswordType(LoginTypeViewController&, const std::string& type) override {
        chosen.push_back(type);
    }
    void loginTypeButtonViewControllerPasswordType(LoginTypeButtonViewController&, const std::string& type) override {
        chosen.push_back(type);
    }
    std::vector<std::string> chosen;
};

class ChooseLoginTypeViewControllerTest : public LoginScreenTest {
protected:
    std::shared_ptr<ChooseLoginTypeViewController> showChooser(long loginMode, long categoryMode, bool dark = false) {
        auto storyboard = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName);
        auto chooser = std::dynamic_pointer_cast<ChooseLoginTypeViewController>(
            storyboard->instantiateViewControllerWithIdentifier(ChooseLoginTypeViewController::kStoryboardIdentifier));
        // ASSERT_ macros need a function returning void, so this helper records the failure and
        // returns null by hand.
        EXPECT_TRUE(chooser);
        if (!chooser) return nullptr;
        chooser->setDelegate(chooserDelegate);
        // The modes decide the heading, so they are set before the window loads the view.
        chooser->setLoginMode(loginMode);
        chooser->setCategoryMode(categoryMode);
        chooser->setDarkMode(dark);
        root = chooser;
        window = showInWindow(chooser);
        settle();
        return chooser;
    }

    std::shared_ptr<RecordingChooserDelegate> chooserDelegate = std::make_shared<RecordingChooserDelegate>();
    std::shared_ptr<platform::UIViewController> root;
};

TEST_F(ChooseLoginTypeViewControllerTest, FourRowsInOrderAndATapReportsTheScreenIdentifier) {
    auto chooser = showChooser(4, 0);
    const std::string text = screenText();
    const auto pin = text.find("PIN"), password = text.find("Password"), pattern = text.find("Pattern"),
               tripin = text.find("DAD-UVE");
    // Checking the last position is enough. find() answers npos, the largest value, for a missing
    // word, so the chain pin < password < pattern < tripin can hold only if the three before a
    // found "DAD-UVE" were found too.
    ASSERT_NE(tripin, std::string::npos) << text;
    EXPECT_LT(pin, password);
    EXPECT_LT(password, pattern);
    EXPECT_LT(pattern, tripin);
    EXPECT_EQ(text.find("Wheel"), std::string::npos);
    // The rows are tapped in an order other than the one on screen, so the expected list shows
    // that each row carries its own identifier. The chooser stays up after a tap, which is why
    // four can follow one another.
    for (const char* row : {"Pattern", "DAD-UVE", "PIN", "Password"}) run(std::string("tap ") + row);
    EXPECT_EQ(chooserDelegate->chosen,
              (std::vector<std::string>{"PatternLockController", "Dad-UveViewController", "FourDigitController",
                                        "LongPasswordController"}));
}

TEST_F(ChooseLoginTypeViewControllerTest, TheHeadingSaysWhetherAPasscodeIsBeingSetUp) {
    struct Case {
        long loginMode, categoryMode;
        const char* heading;
    };
    // A passcode is being set up when the login mode is 4 or the category mode is 1 or 2, and then
    // the heading says "Choose your". Login mode 2, and both modes at 0, give "Select the". Only
    // the login mode 2 case is shown dark.
    for (const Case& c : {Case{4, 0, "Choose your passcode type"}, Case{0, 1, "Choose your passcode type"},
                          Case{0, 2, "Choose your passcode type"}, Case{2, 0, "Select the passcode type"},
                          Case{0, 0, "Select the passcode type"}}) {
        SCOPED_TRACE(c.heading);
        auto chooser = showChooser(c.loginMode, c.categoryMode, c.loginMode == 2);
        EXPECT_EQ(chooser->mainTitleLabel()->text().value_or(""), c.heading);
    }
}

TEST_F(ChooseLoginTypeViewControllerTest, TheEarlierChoosersListTheSameFourAndReportThem) {
    auto list = std::make_shared<LoginTypeViewController>();
    list->setDelegate(chooserDelegate);
    root = list;
    // Assigning the new window replaces the previous one, so the next tap finds the rows of the
    // chooser just shown.
    window = showInWindow(list);
    settle();
    EXPECT_EQ(list->content().size(), 4u);
    run("tap Pattern");
    auto panel = std::make_shared<LoginTypeButtonViewController>();
    panel->setDelegate(chooserDelegate);
    root = panel;
    window = showInWindow(panel);
    settle();
    run("tap DAD-UVE");
    // One entry from the list and one from the panel, in that order, since both report to the same
    // delegate.
    EXPECT_EQ(chooserDelegate->chosen, (std::vector<std::string>{"PatternLockController", "Dad-UveViewController"}));
}

TEST_F(ChooseLoginTypeViewControllerTest, EveryStoredTypeOpensItsScreenAndUnknownOnesThePassword) {
    struct Case {
        std::optional<std::string> stored;
        std::function<bool(const std::shared_ptr<LoginController>&)> isRight;
    };
    // Builds a check for one screen class. The argument is a null pointer used only for its type
    // and never dereferenced: a LoginPatternViewController* yields a test that casts the screen to
    // that class. The cast of a null screen is null too, so a case also fails when no controller
    // comes back.
    auto is = [](auto* sample) {
        return [](const std::shared_ptr<LoginController>& screen) {
            return std::dynamic_pointer_cast<std::remove_pointer_t<decltype(sample)>>(screen) != nullptr;
        };
    };
    // The first four identifiers have screens of their own. "WheelController" and "SomethingElse"
    // end at the long password screen, so a category or vault with such a stored type can still be
    // asked for its password.
    const std::vector<Case> cases = {
        {"FourDigitController", is(static_cast<LoginDigitViewController*>(nullptr))},
        {"LongPasswordController", is(static_cast<LoginLongPasswordViewController*>(nullptr))},
        {"PatternLockController", is(static_cast<LoginPatternViewController*>(nullptr))},
        {"Dad-UveViewController", is(static_cast<LoginTripinViewController*>(nullptr))},
        {"WheelController", is(static_cast<LoginLongPasswordViewController*>(nullptr))},
        {"SomethingElse", is(static_cast<LoginLongPasswordViewController*>(nullptr))},
        {"", is(static_cast<LoginLongPasswordViewController*>(nullptr))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        EXPECT_TRUE(c.isRight(LoginScreens::loginControllerForPasswordType(c.stored)));
    }
    // No stored type at all is different from an unknown one: there is no screen for it, and
    // callers must expect null.
    EXPECT_FALSE(LoginScreens::loginControllerForPasswordType(std::nullopt));
}

}  // namespace
}  // namespace kestrin::test
