/*
 * Checks how the top controller is found and how three helpers present an information alert on it.
 * presentChain builds root, second and third, each presenting the next, and the alerts are
 * expected on third. A test then presses the button by its title through run and settles, after
 * which third must be on top again.
 */
#include "ui/common/UIWindow+Utils.h"

#include <gtest/gtest.h>

#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "tests/ui/common/WaitingScreensFixture.h"
#include "ui/common/NSObject+Alert.h"
#include "ui/common/UIViewController+util.h"

namespace kestrin::test {
namespace {

using platform::UIAlertController;
using platform::UIViewController;

class InformationAlertTest : public WaitingScreensFixture {
protected:
    // A root presenting a second screen presenting a third.
    void presentChain() {
        root = std::make_shared<UIViewController>();
        second = std::make_shared<UIViewController>();
        third = std::make_shared<UIViewController>();
        showInWindow(root);
        root->presentViewController(second, false);
        // The second screen has to be up before it can present the third, so the two presentations
        // are not issued back to back.
        settle();
        second->presentViewController(third, false);
        settle(1);
    }

    std::shared_ptr<UIViewController> root, second, third;
};

TEST_F(InformationAlertTest, TopControllerFollowsThePresentationChain) {
    // Has to come before showInWindow, as it checks the empty answer given while no window is key.
    EXPECT_FALSE(Utils::topViewController()) << "no key window yet";
    auto alone = std::make_shared<UIViewController>();
    showInWindow(alone);
    EXPECT_EQ(Utils::topViewController(), alone);
    // Shows a new root in a window, so the answer moves from alone to the end of the new chain.
    presentChain();
    EXPECT_EQ(Utils::topViewController(), third);
}

TEST_F(InformationAlertTest, EveryFormCarriesOneOKInCancelStyleOnTheTopScreen) {
    // Translates both the texts and the button. The window form must leave its texts as given, yet
    // its button still reads D'accord.
    useStrings("\"Wrong code\" = \"Code erron\u00e9\";\n\"Try again\" = \"R\u00e9essayez\";\n\"OK\" = \"D'accord\";\n");
    presentChain();
    struct Case {
        const char* name;
        std::function<void()> show;
        std::optional<std::string> title;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases{
        {"object form, localised", [] { Alert::displayAlertWithTitle("Wrong code", "Try again"); },
         "Code erron\u00e9", "R\u00e9essayez"},
        {"window form, as given", [] { Utils::showAlert("Wrong code", "Try again"); }, "Wrong code", "Try again"},
        {"screen form, no title", [this] { util::displayInformationMessage(*third, "Try again"); }, std::nullopt,
         "Try again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        settle(1);
        // The alert is itself a presented controller, so it becomes the top one while it is up.
        auto alert = std::dynamic_pointer_cast<UIAlertController>(Utils::topViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->presentingViewController(), third);
        EXPECT_EQ(alert->preferredStyle(), platform::UIAlertControllerStyle::Alert);
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->message(), c.message);
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0]->title(), std::optional<std::string>("D'accord"));
        EXPECT_EQ(alert->actions()[0]->style(), platform::UIAlertActionStyle::Cancel);
        // Matches just the window form: the object form's title is translated and the screen form
        // has none, which is why the optional is tested before it is read. One picture is
        // therefore taken.
        if (c.title && *c.title == "Wrong code") screenshot("alert");
        ASSERT_TRUE(run("tap D'accord"));
        settle(1);
        // The alert must be gone before the next row, or that row's alert would be presented over
        // this one instead of third.
        EXPECT_EQ(Utils::topViewController(), third);
    }
}

TEST_F(InformationAlertTest, OKRunsTheWindowFormsCallbackOnce) {
    presentChain();
    int calls = 0;
    auto alert = Utils::showAlert("Saved", std::nullopt, [&] { ++calls; });
    settle(1);
    EXPECT_EQ(alert->presentingViewController(), third);
    // Showing the alert must not run the callback; the count moves from 0 to 1 with the tap.
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(run("tap OK"));
    settle(1);
    EXPECT_EQ(calls, 1);
    // Without a callback the button only closes the alert.
    Utils::showAlert("Saved", "Done");
    settle(1);
    ASSERT_TRUE(run("tap OK"));
    settle(1);
    EXPECT_EQ(Utils::topViewController(), third);
}

TEST_F(InformationAlertTest, NoScreenToPresentIsLoggedNotCrashed) {
    // No window was shown, so there is no top controller. The caller still gets an alert object,
    // but one that nobody presents.
    auto alert = Utils::showAlert("Alone", "Nobody shows me");
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->presentingViewController());
}

}  // namespace
}  // namespace kestrin::test
