/*
 * Checks how a navigation bar makes room for a navigation item's prompt and how the list
 * underneath moves with it. The fixture puts a three-row table controller into a navigation
 * controller, shows it in a window and lets the layout settle before anything is measured. One
 * test reads a prompted bar three ways: as view frames, as the terminal's text lines and as pixels
 * of a screenshot. The other walks a single navigation stack through a chain of prompt changes, a
 * push and a pop, comparing bar height, table inset and scroll offset after each step.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/terminal/TerminalPresenter.h"
#include "tests/platform/terminal/DarkPixels.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITableViewController.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;
using Lines = std::vector<std::string>;

// Added to the bar's height wherever a table's top inset, its resting offset or the top layout
// guide is expected, since the content starts below both.
constexpr double kStatusBar = 20;

// A list of three rows under a bar with a left and a right item.
class PromptedList : public UITableViewController {
public:
    // The title and both items are set so that the bar has two item views and a title label, which
    // the layout test places against the prompt.
    PromptedList() {
        setTitle("Secured Sharing");
        navigationItem()->setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(std::optional<std::string>("Cancel"), UIBarButtonItemStyle::Plain));
        navigationItem()->setRightBarButtonItem(std::make_shared<UIBarButtonItem>(std::optional<std::string>("Send"), UIBarButtonItemStyle::Done));
    }
    // The section is ignored, so the count is per section.
    long tableViewNumberOfRowsInSection(UITableView&, long) override { return 3; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        // Builds a fresh cell on each call. Rows count from zero, so row 0 gets the text "Row 1",
        // which the terminal prints as "1. Row 1".
        auto cell = std::make_shared<UITableViewCell>();
        cell->textLabel()->setText("Row " + std::to_string(path.row + 1));
        return cell;
    }
};

class NavigationBarPromptTest : public UIKitTestCase {
protected:
    // Sets the prompt before the navigation controller exists, so the bar's first layout already
    // has to take it into account. Passing nullopt shows the list without a prompt. The frames are
    // valid to read only after settle().
    void show(const std::optional<std::string>& prompt) {
        list = std::make_shared<PromptedList>();
        list->navigationItem()->setPrompt(prompt);
        navigation = std::make_shared<UINavigationController>(list);
        window = showInWindow(navigation);
        settle();
    }
    Lines lines() { return presenter.currentScreen().lines; }
    std::shared_ptr<UINavigationBar> bar() { return navigation->navigationBar(); }
    // The frame of a view in the window's coordinates.
    static CGRect inWindow(const UIView& view) { return view.convertRectToView(view.bounds(), nullptr); }
    // The top of the first row in the window's coordinates.
    double firstRowTop() {
        // Without a cell for the first row the answer is -1, which lies above the bar's bottom
        // edge and so fails the comparison in the test instead of dereferencing null.
        auto cell = list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
        return cell ? inWindow(*cell).origin.y : -1;
    }

    // Declared ahead of the presenter, which is constructed from them: members are built in this
    // order and destroyed in reverse, so the streams outlive it.
    std::ostringstream out, err;
    TerminalPresenter presenter{out, err};
    std::shared_ptr<PromptedList> list;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<UIWindow> window;
};

TEST_F(NavigationBarPromptTest, APromptIsALineAboveTheTitleInATallerBarWithTheRowsBelowIt) {
    show(std::string("You are sending 3 items securely."));
    const double tall = UINavigationBar::kHeight + UINavigationBar::kPromptHeight;
    EXPECT_EQ(bar()->frame().size.height, tall);
    // The offered height is 0, so the answer has to come from the bar's own content, prompt
    // included, and not from the size passed in.
    EXPECT_EQ(bar()->sizeThatFits({320, 0}).height, tall);
    auto prompt = bar()->promptLabel();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->text(), "You are sending 3 items securely.");
    // The prompt has the top of the bar; the title and the items share the
    // row below it, inside the bar, none over the prompt.
    const CGRect promptFrame = prompt->frame();
    // Top edge at 0 and bottom edge within kPromptHeight together confine the label to the strip
    // the prompt adds to the bar.
    EXPECT_EQ(promptFrame.origin.y, 0);
    EXPECT_LE(CGRectGetMaxY(promptFrame), UINavigationBar::kPromptHeight);
    auto title = bar()->titleLabel();
    ASSERT_TRUE(title);
    ASSERT_EQ(bar()->itemViews().size(), 2u);
    // A copy of the item views, extended by the title, lets one loop hold all three views to the
    // same limits.
    std::vector<std::shared_ptr<UIView>> row = bar()->itemViews();
    row.push_back(title);
    for (const auto& view : row) {
        // A view that starts exactly at the prompt's bottom edge is accepted; one that reaches
        // past the taller bar is not.
        EXPECT_GE(view->frame().origin.y, CGRectGetMaxY(promptFrame));
        EXPECT_LE(CGRectGetMaxY(view->frame()), tall);
        EXPECT_FALSE(CGRectIntersectsRect(view->frame(), promptFrame));
    }
    // The list starts below the taller bar.
    EXPECT_EQ(list->tableView()->contentInset().top, kStatusBar + tall);
    // Both sides are in window coordinates, because the cell sits inside a scrolled table and its
    // own frame could not be compared with the bar's.
    EXPECT_GE(firstRowTop(), CGRectGetMaxY(inWindow(*bar())));
    EXPECT_EQ(list->topLayoutGuide()->length(), kStatusBar + tall);

    // On the terminal, the prompt's line comes before the bar's.
    const Lines shown = lines();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], "   You are sending 3 items securely.");
    EXPECT_EQ(shown[1], "[Cancel]  == Secured Sharing ==  [Send]");
    EXPECT_EQ(shown[2], "1. Row 1");

    // In the picture, text in the prompt's line and in the title's row.
    const auto path = root() / "prompt.png";
    std::string error;
    ASSERT_TRUE(presenter.runCommand("screenshot " + path.string(), &error)) << error;
    auto image = UIImage::imageWithContentsOfFile(path.string());
    ASSERT_TRUE(image && image->cgImage());
    // Frames are in points and the picture is in pixels, so the pixel search needs the screen's
    // scale to find the right area.
    const double scale = UIScreen::mainScreen()->scale();
    const CGRect promptInWindow = inWindow(*prompt);
    EXPECT_TRUE(hasDarkPixel(*image->cgImage(), promptInWindow, scale));
    EXPECT_TRUE(hasDarkPixel(*image->cgImage(), inWindow(*title), scale));
}

// The cases are steps of one sequence, not independent checks: each starts from the state the one
// before it left, so their order matters. The prompt is set, removed, then set to an empty string,
// which has to count as no prompt at all. The fourth step covers a prompted list with an
// unprompted one, and the fifth pops back to it.
TEST_F(NavigationBarPromptTest, TheBarFollowsThePromptAsItComesAndGoesAndAsScreensArePushed) {
    const double standard = UINavigationBar::kHeight;
    const double tall = standard + UINavigationBar::kPromptHeight;
    // Expected bar height and prompt visibility after the change; the text in what names the
    // failing step.
    struct Case {
        const char* what;
        std::function<void()> change;
        double height;
        bool promptShown;
    };
    const std::vector<Case> cases{
        {"a prompt set while shown", [this] { list->navigationItem()->setPrompt("Now"); },
         tall, true},
        {"the prompt taken away", [this] { list->navigationItem()->setPrompt(std::nullopt); },
         standard, false},
        {"an empty prompt", [this] { list->navigationItem()->setPrompt(std::string()); },
         standard, false},
        {"a screen without a prompt pushed over a prompted one",
         [this] {
             // Here list is still the lower screen. It gets its prompt back first, and the settle
             // lets the bar grow before the push, so the push has to shrink it again. The pop in
             // the next case depends on this prompt.
             list->navigationItem()->setPrompt("Below");
             settle();
             navigation->pushViewController(std::make_shared<PromptedList>(), false);
         },
         standard, false},
        {"back on the prompted one", [this] { navigation->popViewControllerAnimated(false); },
         tall, true},
    };
    // Starting without a prompt gives the plain height as a baseline and makes the first case a
    // real change.
    show(std::nullopt);
    EXPECT_EQ(bar()->frame().size.height, standard);
    EXPECT_FALSE(bar()->promptLabel());
    for (const auto& c : cases) {
        c.change();
        settle();
        EXPECT_EQ(bar()->frame().size.height, c.height) << c.what;
        EXPECT_EQ(bool(bar()->promptLabel()), c.promptShown) << c.what;
        // Taken from the navigation stack and not from list, because after the push the visible
        // table belongs to the new controller.
        auto top = std::dynamic_pointer_cast<UITableViewController>(navigation->topViewController());
        ASSERT_TRUE(top) << c.what;
        EXPECT_EQ(top->tableView()->contentInset().top, kStatusBar + c.height) << c.what;
        // A list at rest at its top shows its first row right below the bar.
        EXPECT_EQ(top->tableView()->contentOffset().y, -(kStatusBar + c.height)) << c.what;
    }
}

}  // namespace
}  // namespace kestrin::test
