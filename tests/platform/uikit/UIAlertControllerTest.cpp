/*
 * Checks alerts and action sheets from building them, through layout and presentation, to the tap
 * that dismisses them and runs a handler. The usual path is to create a controller, add actions,
 * present it from a screen shown in a window, and then look up an action's button with
 * buttonForAction to tap it or measure it. Layout tests find the title and message labels by their
 * text among the alert's subviews and compare frames. Handlers write to locals captured by
 * reference, which the test reads after the tap.
 */
#include <gtest/gtest.h>

#include "platform/terminal/TouchSynthesizer.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIView.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;
using Log = std::vector<std::string>;

class UIAlertControllerTest : public UIKitTestCase {
protected:
    // Shared between the LoggingViewController and the action handlers, so their entries land in
    // one sequence.
    std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(UIAlertControllerTest, PresentingAnAlertLeavesThePresenterOnScreen) {
    auto screen = std::make_shared<LoggingViewController>("Screen", log);
    showInWindow(screen);
    // Drops whatever showing the screen recorded, so that an empty log afterwards means the alert
    // caused no new entry for the presenter.
    log->clear();
    auto alert = UIAlertController::alertControllerWithTitle("Delete?", "It goes for good.", UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle("OK", UIAlertActionStyle::Default));
    screen->presentViewController(alert, true);
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(screen->presentedViewController(), alert);
    EXPECT_EQ(alert->title(), std::optional<std::string>("Delete?"));
    EXPECT_EQ(alert->message(), std::optional<std::string>("It goes for good."));
}

TEST_F(UIAlertControllerTest, TapOnAnActionDismissesThenRunsItsHandler) {
    auto screen = std::make_shared<LoggingViewController>("Screen", log);
    showInWindow(screen);
    auto alert = UIAlertController::alertControllerWithTitle(std::nullopt, "Sure?", UIAlertControllerStyle::Alert);
    // Starts out non-null, so the null check below can only succeed if the handler ran and found
    // nothing presented.
    std::shared_ptr<UIViewController> presentedWhenRun = screen;
    auto ok = UIAlertAction::actionWithTitle("OK", UIAlertActionStyle::Default, [&](UIAlertAction& action) {
        log->push_back("handler " + action.title().value_or(""));
        presentedWhenRun = screen->presentedViewController();
    });
    auto cancel = UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyle::Cancel,
                                                 [&](UIAlertAction&) { log->push_back("cancel"); });
    alert->addAction(ok);
    alert->addAction(cancel);
    screen->presentViewController(alert, true);
    // Cleared after presenting, so the log holds just what the tap brings about.
    log->clear();
    TouchSynthesizer().tapView(alert->buttonForAction(ok));
    // An exact match also proves that the cancel handler did not run.
    EXPECT_EQ(*log, (Log{"handler OK"}));
    EXPECT_EQ(presentedWhenRun, nullptr);  // the alert was gone when the handler ran
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(UIAlertControllerTest, TheButtonsComeBelowAMessageOfSeveralLines) {
    auto screen = std::make_shared<LoggingViewController>("Screen", log);
    showInWindow(screen);
    auto alert = UIAlertController::alertControllerWithTitle(
        "Define", "First line.\n Then a second line long enough to wrap over a third and maybe a fourth one.",
        UIAlertControllerStyle::Alert);
    auto ok = UIAlertAction::actionWithTitle("OK", UIAlertActionStyle::Default);
    alert->addAction(ok);
    screen->presentViewController(alert, false);
    const auto button = alert->buttonForAction(ok);
    ASSERT_TRUE(button);
    // Stays 0 if no label carries the message. The check for more than 0 catches that, since the
    // comparison with the button would otherwise pass without having measured anything.
    double messageBottom = 0;
    for (const auto& sub : alert->view()->subviews()) {
        auto label = std::dynamic_pointer_cast<UILabel>(sub);
        // Labels are told apart by their text alone, so the title label is skipped here because
        // "Define" differs from the message.
        if (label && label->text() == alert->message()) messageBottom = label->frame().origin.y + label->frame().size.height;
    }
    EXPECT_GT(messageBottom, 0);
    EXPECT_GE(button->frame().origin.y, messageBottom);
}

TEST_F(UIAlertControllerTest, ATitleOfSeveralLinesWrapsWhole) {
    struct Case {
        const char* what;
        std::string title;
        std::optional<std::string> message;
    };
    // The first title breaks by its own newlines, including a trailing one, and has no message.
    // The second is a single line that has to wrap, and its message shows that the text below
    // moves down with it.
    const std::vector<Case> cases = {
        {"lines of its own", "Kestrin will import and encrypt:\n• 2 PDF documents\n• 1 picture\n", std::nullopt},
        {"one line too long for the alert", "Kestrin will import and restore a backup file from another device now",
         std::string("Then a message.")},
    };
    auto screen = std::make_shared<LoggingViewController>("Screen", log);
    showInWindow(screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto alert = UIAlertController::alertControllerWithTitle(c.title, c.message, UIAlertControllerStyle::Alert);
        auto ok = UIAlertAction::actionWithTitle("OK", UIAlertActionStyle::Default);
        alert->addAction(ok);
        screen->presentViewController(alert, false);
        std::shared_ptr<UILabel> titleLabel;
        double below = 0;
        for (const auto& sub : alert->view()->subviews()) {
            auto label = std::dynamic_pointer_cast<UILabel>(sub);
            if (!label) continue;
            // The title is tested first and remembered, because the message branch measures
            // against it. That branch therefore relies on the title label coming before the
            // message label among the subviews.
            if (label->text() == alert->title()) titleLabel = label;
            else if (label->text() == alert->message()) {
                ASSERT_TRUE(titleLabel);
                EXPECT_GE(label->frame().origin.y, titleLabel->frame().origin.y + titleLabel->frame().size.height);
            }
            // Keeps the lowest bottom edge of the labels seen, so the button check works with and
            // without a message.
            below = std::max(below, label->frame().origin.y + label->frame().size.height);
        }
        ASSERT_TRUE(titleLabel);
        // Zero lifts the limit on the number of lines; with a limit, a long title would be cut
        // short.
        EXPECT_EQ(titleLabel->numberOfLines(), 0);
        // Every line of the title fits in its label.
        const CGSize needed = titleLabel->sizeThatFits({titleLabel->frame().size.width, 10000});
        // Makes sure the title really needs more than this height, so that the next check is not
        // met by a title that measures short.
        EXPECT_GT(needed.height, 22);
        EXPECT_GE(titleLabel->frame().size.height, needed.height);
        EXPECT_GE(alert->buttonForAction(ok)->frame().origin.y, below);
        // The same screen presents the next case's alert, so this one has to go first.
        screen->dismissViewControllerAnimated(false);
    }
}

TEST_F(UIAlertControllerTest, CancelGoesFirstOfTwoAndLastOfMore) {
    auto two = UIAlertController::alertControllerWithTitle("T", std::nullopt, UIAlertControllerStyle::Alert);
    auto cancel = UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyle::Cancel);
    auto ok = UIAlertAction::actionWithTitle("OK", UIAlertActionStyle::Default);
    two->addAction(ok);
    two->addAction(cancel);
    // actions() keeps the order of adding, while displayedActions() gives the order on screen.
    // With two actions cancel moves to the front, although it was added second.
    EXPECT_EQ(two->actions(), (std::vector<std::shared_ptr<UIAlertAction>>{ok, cancel}));
    EXPECT_EQ(two->displayedActions(), (std::vector<std::shared_ptr<UIAlertAction>>{cancel, ok}));

    auto sheet = UIAlertController::alertControllerWithTitle(std::nullopt, std::nullopt, UIAlertControllerStyle::ActionSheet);
    auto c2 = UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyle::Cancel);
    auto a = UIAlertAction::actionWithTitle("Mail", UIAlertActionStyle::Default);
    auto b = UIAlertAction::actionWithTitle("Delete", UIAlertActionStyle::Destructive);
    sheet->addAction(c2);
    sheet->addAction(a);
    sheet->addAction(b);
    // With three actions cancel goes last, although it was added first, and the others keep the
    // order in which they were added.
    EXPECT_EQ(sheet->displayedActions(), (std::vector<std::shared_ptr<UIAlertAction>>{a, b, c2}));
    // A second cancel action is refused.
    sheet->addAction(UIAlertAction::actionWithTitle("No", UIAlertActionStyle::Cancel));
    // The refusal is silent: the call returns normally and the count stays at the three actions
    // added above.
    EXPECT_EQ(sheet->actions().size(), 3u);
}

TEST_F(UIAlertControllerTest, TextFieldsTakeTypingAndAreReadInTheHandler) {
    auto screen = std::make_shared<UIViewController>();
    showInWindow(screen);
    auto alert = UIAlertController::alertControllerWithTitle("Name", std::nullopt, UIAlertControllerStyle::Alert);
    // The handler sets up the field before the user sees it, so the text "abc" is already there
    // when typing starts.
    alert->addTextFieldWithConfigurationHandler([](UITextField& field) {
        field.setText("abc");
        field.setPlaceholder("Name");
        field.setSecureTextEntry(true);
    });
    std::string entered;
    // The alert is captured by reference. A copied shared_ptr would be held by an action that the
    // alert itself holds, and that cycle would keep both alive. The text is read when the handler
    // runs, so it includes what was typed.
    auto ok = UIAlertAction::actionWithTitle("OK", UIAlertActionStyle::Default,
                                             [&](UIAlertAction&) { entered = alert->textFields().front()->text(); });
    alert->addAction(ok);
    screen->presentViewController(alert, false);
    ASSERT_EQ(alert->textFields().size(), 1u);
    auto field = alert->textFields().front();
    EXPECT_EQ(field->placeholder(), std::optional<std::string>("Name"));
    EXPECT_TRUE(field->isSecureTextEntry());
    TouchSynthesizer().tapView(field);
    ASSERT_TRUE(field->isFirstResponder());
    // Typing goes on after the preset text: "abc" and "d" give "abcd". The field must also keep
    // its text through the dismissal, as the handler reads it afterwards.
    field->insertText("d");
    TouchSynthesizer().tapView(alert->buttonForAction(ok));
    EXPECT_EQ(entered, "abcd");
}

TEST_F(UIAlertControllerTest, ActionSheetsTakeNoTextFields) {
    auto sheet = UIAlertController::alertControllerWithTitle(std::nullopt, std::nullopt, UIAlertControllerStyle::ActionSheet);
    sheet->addTextFieldWithConfigurationHandler(nullptr);
    // Asking a sheet for a text field is not an error; the list just stays empty.
    EXPECT_TRUE(sheet->textFields().empty());
}

TEST_F(UIAlertControllerTest, DisabledActionDoesNothingAndOneTapOnly) {
    auto screen = std::make_shared<UIViewController>();
    showInWindow(screen);
    auto alert = UIAlertController::alertControllerWithTitle("T", std::nullopt, UIAlertControllerStyle::Alert);
    int runs = 0;
    auto ok = UIAlertAction::actionWithTitle("OK", UIAlertActionStyle::Default, [&](UIAlertAction&) { ++runs; });
    ok->setEnabled(false);
    alert->addAction(ok);
    screen->presentViewController(alert, false);
    // Calls the alert directly instead of touching the button, so it is the alert's own check of
    // the enabled state that is tested, not the button's.
    alert->actionTapped(ok);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(screen->presentedViewController(), alert);
    // Enabling after the alert is presented must take effect, so the state has to be looked up at
    // the time of the tap.
    ok->setEnabled(true);
    alert->actionTapped(ok);
    // The first call ran the handler; a repeated one must be ignored, as a fast double tap would
    // otherwise run the action twice.
    alert->actionTapped(ok);
    EXPECT_EQ(runs, 1);
}

TEST_F(UIAlertControllerTest, ActionSheetOnTabletIsAPopoverAtItsAnchor) {
    // Comes before the window is created, so the screen and the sheet are both set up on a tablet.
    useTablet();
    auto screen = std::make_shared<UIViewController>();
    showInWindow(screen);
    auto anchor = std::make_shared<UIView>(CGRect{{100, 200}, {40, 40}});
    screen->view()->addSubview(anchor);
    auto sheet = UIAlertController::alertControllerWithTitle(std::nullopt, std::nullopt, UIAlertControllerStyle::ActionSheet);
    sheet->addAction(UIAlertAction::actionWithTitle("Mail", UIAlertActionStyle::Default));
    // Set before the popover controller is used, because UIKit offers one only for the popover
    // style and the next line dereferences it.
    sheet->setModalPresentationStyle(UIModalPresentationStyle::Popover);
    sheet->popoverPresentationController()->setSourceView(anchor);
    // The rectangle is in the anchor's own coordinates, so it starts at zero. Converted to the
    // window it runs from y 200 to 200 + 40 = 240, which is where the sheet's top edge is
    // expected.
    sheet->popoverPresentationController()->setSourceRect(anchor->bounds());
    screen->presentViewController(sheet, true);
    ASSERT_TRUE(sheet->presentationController());
    EXPECT_EQ(sheet->presentationController()->presentationStyle(), UIModalPresentationStyle::Popover);
    EXPECT_EQ(sheet->view()->frame().origin.y, 240);  // below the anchor
}

}  // namespace
}  // namespace kestrin::test
