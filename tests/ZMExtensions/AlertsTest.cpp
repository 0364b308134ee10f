/*
 * Checks the zm helpers that present alerts, present and dismiss a controller, and embed a child
 * controller, using a plain view controller shown in a window. The alert tests call a helper,
 * fetch what the controller now presents, compare its texts, buttons and fields, and in most cases
 * tap an action by its index. Closures and dismissal are looked at only after settle(), since the
 * tests do not expect them to be done when the tap returns. Tests about translations write a
 * Localizable.strings into a temporary folder and make that folder the main bundle while they run.
 */
#include "ZMExtensions/UIViewController+Alerts.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZMTestSupport.h"
#include "ZMUITestCase.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewAnimationTiming.h"

namespace {

using platform::UIAlertActionStyle;
using platform::UIAlertController;
using platform::UIViewController;

// Gives each test a fresh controller in a window of its own, so an alert left open by one test
// cannot be taken for the alert of the next.
class AlertsTest : public zm::test::ZMUITestCase {
protected:
    void SetUp() override {
        // The base fixture is set up first because showInWindow() comes from it.
        ZMUITestCase::SetUp();
        controller_ = std::make_shared<UIViewController>();
        window_ = showInWindow(controller_);
    }

    // Null when nothing is presented or when the presented controller is not an alert. The tests
    // therefore use ASSERT_TRUE on the result before they dereference it.
    std::shared_ptr<UIAlertController> shownAlert() const {
        return std::dynamic_pointer_cast<UIAlertController>(controller_->presentedViewController());
    }

    // The titles and styles of the alert's buttons, in the order they were added.
    static std::vector<std::pair<std::string, UIAlertActionStyle>> buttons(const UIAlertController& alert) {
        std::vector<std::pair<std::string, UIAlertActionStyle>> out;
        // A button without a title is recorded as "", so the comparison cannot tell a missing
        // title from an empty one.
        for (const auto& a : alert.actions()) out.emplace_back(a->title().value_or(""), a->style());
        return out;
    }

    std::shared_ptr<UIViewController> controller_;
    // Held for the whole test so that the window lives as long as the controller it shows.
    std::shared_ptr<platform::UIWindow> window_;
};

TEST_F(AlertsTest, MessageAlertHasOneTranslatedOKThatRunsTheCompletion) {
    // Declared before the bundle override and so destroyed after it: the folder still exists for
    // as long as the override points to it.
    zm::test::TempFolder resources;
    zm::test::writeFile(resources.path() / "Localizable.strings", "\"OK\" = \"D'accord\";\n");
    zm::test::MainBundleOverride bundle(resources.path());

    int calls = 0;
    zm::showAlert(*controller_, std::string("Title"), "Message", [&] { ++calls; });
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->preferredStyle(), platform::UIAlertControllerStyle::Alert);
    EXPECT_EQ(alert->title(), "Title");
    EXPECT_EQ(alert->message(), "Message");
    // Comparing the whole list also checks the count: a second button would fail here, as would
    // the untranslated key "OK".
    EXPECT_EQ(buttons(*alert), (std::vector<std::pair<std::string, UIAlertActionStyle>>{
                                   {"D'accord", UIAlertActionStyle::Default}}));
    EXPECT_TRUE(alert->textFields().empty());
    // The tap stands for the user's touch. Both the completion and the closing of the alert are
    // checked after settle().
    alert->actionTapped(alert->actions().front());
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(controller_->presentedViewController());
}

TEST_F(AlertsTest, MessageAlertWithDefaultsHasNoTitleAndTheKeyAsButton) {
    // The completion is left out, so the tap below also covers a button with nothing to run.
    zm::showAlert(*controller_, std::nullopt, "Only a message");
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    // The absent title has to stay absent, which is not the same as an empty string.
    EXPECT_FALSE(alert->title());
    EXPECT_EQ(buttons(*alert), (std::vector<std::pair<std::string, UIAlertActionStyle>>{
                                   {"OK", UIAlertActionStyle::Default}}));
    alert->actionTapped(alert->actions().front());
    settle();
    EXPECT_FALSE(controller_->presentedViewController());
}

TEST_F(AlertsTest, ErrorAlertShowsTheDescriptionWithAnUntranslatedCancelOK) {
    zm::test::TempFolder resources;
    // The same translation as in the first test is in place on purpose: a button that went through
    // the table would read "D'accord", so "OK" below shows that it does not.
    zm::test::writeFile(resources.path() / "Localizable.strings", "\"OK\" = \"D'accord\";\n");
    zm::test::MainBundleOverride bundle(resources.path());

    // Of the error, only the description is expected in the alert; neither the domain "Test" nor
    // the code 3 appears.
    zm::displayError(*controller_, platform::Error::withDescription("Test", 3, "The disk is full."));
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->title());
    EXPECT_EQ(alert->message(), "The disk is full.");
    EXPECT_EQ(buttons(*alert), (std::vector<std::pair<std::string, UIAlertActionStyle>>{
                                   {"OK", UIAlertActionStyle::Cancel}}));
}

TEST_F(AlertsTest, RetryAlertListsRetryThenAbortAndRunsTheirClosures) {
    std::vector<std::string> calls;
    // The abort closure comes before the retry closure, while the buttons are listed the other way
    // round: retry at index 0, abort at index 1. Swapped arguments would still compile, and only
    // the recorded calls would show the mistake.
    zm::showRetryAlert(*controller_, "The upload failed.", [&] { calls.push_back("abort"); },
                       [&] { calls.push_back("retry"); });
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->title());
    EXPECT_EQ(alert->message(), "The upload failed.");
    // The library's own table gives the texts.
    EXPECT_EQ(buttons(*alert), (std::vector<std::pair<std::string, UIAlertActionStyle>>{
                                   {"Retry", UIAlertActionStyle::Default}, {"Abort", UIAlertActionStyle::Cancel}}));
    alert->actionTapped(alert->actions()[0]);
    settle();
    EXPECT_EQ(calls, std::vector<std::string>{"retry"});

    // The list is not cleared, so the final expectation holds the calls of both alerts in order.
    // The empty retry closure must not disturb the abort button, which is the one tapped.
    zm::showRetryAlert(*controller_, "Again", [&] { calls.push_back("abort"); }, {});
    alert = shownAlert();
    ASSERT_TRUE(alert);
    alert->actionTapped(alert->actions()[1]);
    settle();
    EXPECT_EQ(calls, (std::vector<std::string>{"retry", "abort"}));
}

TEST_F(AlertsTest, RetryAlertWithoutClosuresOnlyCloses) {
    zm::showRetryAlert(*controller_, "Nothing to do", {}, {});
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    // Index 1 is the abort button. Its closure is empty, so the tap has to get by without calling
    // anything.
    alert->actionTapped(alert->actions()[1]);
    settle();
    EXPECT_FALSE(controller_->presentedViewController());
}

TEST_F(AlertsTest, TextfieldAlertPassesTheFieldsTextOnceAndNeverOnCancel) {
    zm::test::TempFolder resources;
    // "Save" differs from the key and from a plain "OK", so finding it on the button proves that
    // common.actions.ok was looked up.
    zm::test::writeFile(resources.path() / "Localizable.strings",
                        "\"common.actions.ok\" = \"Save\";\n\"common.actions.cancel\" = \"Cancel\";\n");
    zm::test::MainBundleOverride bundle(resources.path());

    std::vector<std::string> received;
    // The third text becomes the field's placeholder and the fourth its initial content, as the
    // two checks on the field below show.
    zm::showTextfieldAlert(*controller_, std::string("Rename"), std::string("New name"), std::string("Name"),
                           std::string("abc"), [&](const std::string& text) { received.push_back(text); });
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->textFields().size(), 1u);
    const auto field = alert->textFields().front();
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(field->placeholder(), "Name");
    EXPECT_EQ(buttons(*alert), (std::vector<std::pair<std::string, UIAlertActionStyle>>{
                                   {"Save", UIAlertActionStyle::Default}, {"Cancel", UIAlertActionStyle::Cancel}}));
    // An emptied field is still an answer: the closure has to receive "" rather than be skipped.
    field->setText("");
    alert->actionTapped(alert->actions()[0]);
    settle();
    EXPECT_EQ(received, std::vector<std::string>{""});

    zm::showTextfieldAlert(*controller_, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           [&](const std::string& text) { received.push_back("cancel:" + text); });
    alert = shownAlert();
    // unused
    ASSERT_TRUE(alert);
    // Index 1 is Cancel. Had its closure run, an entry beginning with "cancel:" would have joined
    // the single "" left from the first alert.
    alert->actionTapped(alert->actions()[1]);
    settle();
    EXPECT_EQ(received, std::vector<std::string>{""});
}

TEST_F(AlertsTest, TextfieldAlertWithNothingGivenStillHasAFieldAndBothButtons) {
    std::vector<std::string> received;
    zm::showTextfieldAlert(*controller_, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           [&](const std::string& text) { received.push_back(text); });
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->title());
    EXPECT_FALSE(alert->message());
    ASSERT_EQ(alert->textFields().size(), 1u);
    // Without an initial text the field reads "", whereas a missing placeholder stays absent.
    EXPECT_EQ(alert->textFields().front()->text(), "");
    EXPECT_FALSE(alert->textFields().front()->placeholder());
    ASSERT_EQ(alert->actions().size(), 2u);
    // The text is set after the alert was built, so the closure can only receive "typed" if the
    // field is read at the moment of the tap.
    alert->textFields().front()->setText("typed");
    alert->actionTapped(alert->actions()[0]);
    settle();
    EXPECT_EQ(received, std::vector<std::string>{"typed"});
}

TEST_F(AlertsTest, PresentAndDismissController) {
    auto other = std::make_shared<UIViewController>();
    zm::presentController(*controller_, other);
    EXPECT_EQ(controller_->presentedViewController(), other);
    // Called on the presented controller, not on the one that presented it; the presenter must be
    // free again afterwards.
    zm::dismissController(*other);
    settle();
    EXPECT_FALSE(controller_->presentedViewController());
}

TEST_F(AlertsTest, ChildFillsTheContainerEdgeToEdge) {
    auto container = std::make_shared<platform::UIView>(platform::CGRect{{10, 20}, {200, 100}});
    controller_->view()->addSubview(container);
    auto child = std::make_shared<UIViewController>();
    // A frame unlike the container's, so that the final size can only come from the constraints.
    child->view()->setFrame({{5, 5}, {30, 30}});
    zm::addChildViewController(*controller_, child, container);

    EXPECT_EQ(child->parentViewController(), controller_);
    ASSERT_FALSE(container->subviews().empty());
    EXPECT_EQ(container->subviews().back(), child->view());
    // With the mask still translated, the child's old frame would turn into constraints that
    // compete with the four edge pins.
    EXPECT_FALSE(child->view()->translatesAutoresizingMaskIntoConstraints());
    // V:|[childView]| and H:|[childView]|: two constraints each, all of constant 0.
    ASSERT_EQ(container->constraints().size(), 4u);
    for (const auto& c : container->constraints()) EXPECT_EQ(c->constant(), 0);
    // Constraints take effect in a layout pass, so the frame is read only after one. It is in the
    // container's own coordinates, hence the origin 0,0 although the container sits at 10,20.
    container->layoutIfNeeded();
    EXPECT_EQ(child->view()->frame(), (platform::CGRect{{0, 0}, {200, 100}}));
}

TEST_F(AlertsTest, AnimatedChildFadesInAndUnanimatedKeepsItsAlpha) {
    platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Clock);
    auto container = std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, {100, 100}});
    auto still = std::make_shared<UIViewController>();
    // Neither 0 nor 1, so that a helper that touched the alpha in any usual way would be noticed.
    still->view()->setAlpha(0.4);
    zm::addChildViewController(*controller_, still, container, false);
    EXPECT_DOUBLE_EQ(still->view()->alpha(), 0.4);

    auto fading = std::make_shared<UIViewController>();
    fading->view()->setAlpha(0.4);
    zm::addChildViewController(*controller_, fading, container, true);
    // No time is advanced here: the view's alpha already holds the end value of the fade when the
    // call returns.
    EXPECT_DOUBLE_EQ(fading->view()->alpha(), 1.0);
}

}  // namespace
