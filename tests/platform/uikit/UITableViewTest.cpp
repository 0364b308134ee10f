/*
 * Drives a table view through a controller and checks what it asks of its data source, what it
 * reports to its delegate and where it places its parts. The controller serves rows from a model
 * held in plain vectors and logs calls, so a test changes the model, tells the table about the
 * change and compares cells, counts and the log. The model must be changed before the table works
 * out an update, because the table compares the counts it expects with those the data source then
 * gives. Taps and strokes are synthesized touches, while row actions and moves use the table's
 * simulateUser calls.
 */
#include <gtest/gtest.h>

#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/terminal/TouchSynthesizer.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIRefreshControl.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewController.h"
#include "platform/uikit/UITableViewHeaderFooterView.h"
#include "platform/uikit/UITableViewRowAction.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;
using Log = std::vector<std::string>;

// A table controller over a model of sections of texts that logs the calls it gets.
class TableListController : public UITableViewController {
public:
    // Indexed by section, then row. The titles use the same section numbers, so a test that adds
    // or removes a section must change both.
    std::vector<std::vector<std::string>> model{{"a0", "a1", "a2"}, {"b0", "b1"}};
    std::vector<std::string> titles{"A", "B"};
    Log calls;
    int cellsMade = 0;
    bool canMove = true;

    void viewDidLoad() override {
        tableView()->registerClass(
            [this](const std::string& id) {
                // Counts cells that are built, not cells that are handed out again, which is how
                // the scrolling test measures reuse.
                ++cellsMade;
                return std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, id);
            },
            "Cell");
    }
    long numberOfSectionsInTableView(UITableView&) override { return static_cast<long>(model.size()); }
    long tableViewNumberOfRowsInSection(UITableView&, long section) override {
        return static_cast<long>(model[static_cast<size_t>(section)].size());
    }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& ip) override {
        calls.push_back("cell " + ip.description());
        // The identifier must be the one registered in viewDidLoad; an unregistered one gives
        // null, and the next line would dereference it.
        auto cell = table.dequeueReusableCellWithIdentifierForIndexPath("Cell", ip);
        cell->textLabel()->setText(model[static_cast<size_t>(ip.section)][static_cast<size_t>(ip.row)]);
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(UITableView&, long section) override {
        return titles[static_cast<size_t>(section)];
    }
    void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
        calls.push_back("select " + ip.description());
    }
    void tableViewDidDeselectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
        calls.push_back("deselect " + ip.description());
    }
    bool tableViewCanMoveRowAtIndexPath(UITableView&, const NSIndexPath&) override { return canMove; }
    void tableViewCommitEditingStyleForRowAtIndexPath(UITableView& table, UITableViewCellEditingStyle style,
                                                      const NSIndexPath& ip) override {
        if (style != UITableViewCellEditingStyle::Delete) return;
        auto& rows = model[static_cast<size_t>(ip.section)];
        // The model shrinks first. The table then finds one row fewer than before, which is what
        // one deletion should leave; in the other order the update would count as inconsistent.
        rows.erase(rows.begin() + ip.row);
        table.deleteRowsAtIndexPaths({ip}, UITableViewRowAnimation::Automatic);
    }
    void tableViewMoveRowAtIndexPathToIndexPath(UITableView&, const NSIndexPath& from, const NSIndexPath& to) override {
        // The text is copied out before the erase, and to.row is taken as an index after the
        // removal. Moving {0, 0} to {1, 1} turns b0, b1 into b0, a0, b1; within section 0, moving
        // a0 to row 2 gives a1, a2, a0. The table is not told anything here: it asked for the move
        // and keeps its own rows in step.
        auto value = model[static_cast<size_t>(from.section)][static_cast<size_t>(from.row)];
        auto& source = model[static_cast<size_t>(from.section)];
        source.erase(source.begin() + from.row);
        auto& target = model[static_cast<size_t>(to.section)];
        target.insert(target.begin() + to.row, value);
    }
    // Reads the text from the cell on screen, not from the model, so it shows what the table
    // really holds. A row with no cell, being out of view or missing, gives a placeholder text.
    std::string textAt(const NSIndexPath& ip) {
        auto cell = tableView()->cellForRowAtIndexPath(ip);
        return cell ? cell->textLabel()->text().value_or("") : "<none>";
    }
};

class UITableViewTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        list = std::make_shared<TableListController>();
        window = showInWindow(list);
        table = list->tableView();
    }
    // Replaces the model with one section of numbered rows. The log is cleared last, so calls from
    // the reload do not count in the test that follows.
    void fill(size_t rows) {
        list->model = {{}};
        list->titles = {"Many"};
        for (size_t i = 0; i < rows; ++i) list->model[0].push_back("row" + std::to_string(i));
        table->reloadData();
        list->calls.clear();
    }
    std::shared_ptr<TableListController> list;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UITableView> table;
};

// A section title of two lines (a line break, or words wrapped at the table's
// width) gets a header tall enough for both, and its label shows both; a
// one-line title keeps the standard height.
TEST_F(UITableViewTest, AHeaderTitleOfSeveralLinesGetsTheHeightOfAllItsLines) {
    const std::string twoLines = "No backup files (.vqb*) available.\nYou can add backup files using iTunes on your computer.";
    list->model = {{"a0"}, {"b0"}};
    list->titles = {"One line", twoLines};
    table->reloadData();
    window->layoutIfNeeded();
    EXPECT_EQ(table->rectForHeaderInSection(0).size.height, 28);
    const double tall = table->rectForHeaderInSection(1).size.height;
    EXPECT_GT(tall, 28);
    auto header = std::dynamic_pointer_cast<UITableViewHeaderFooterView>(table->headerViewForSection(1));
    ASSERT_TRUE(header);
    auto label = header->textLabel();
    EXPECT_EQ(label->numberOfLines(), 0);
    // Measured at the label's own width and font, so the expected height follows the wrapping that
    // really happens instead of a fixed number.
    const CGRect text = UIStringDrawing::boundingRectWithSize(twoLines, {label->frame().size.width, 0},
                                                              NSStringDrawingUsesLineFragmentOrigin,
                                                              {{NSFontAttributeName, label->font()}});
    EXPECT_GE(label->frame().size.height, text.size.height) << "both lines inside the label";
    EXPECT_LE(CGRectGetMaxY(label->frame()), tall);
}

TEST_F(UITableViewTest, AsksTheDataSourceForTheVisibleRowsOnly) {
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 2);
    EXPECT_EQ(list->textAt({0, 2}), "a2");
    EXPECT_EQ(list->textAt({1, 1}), "b1");
    // Everything fits: two headers of 28 and five rows of 44 take 276 of the 667 points.
    EXPECT_EQ(table->headerViewForSection(1) ? "shown" : "none", std::string("shown"));

    fill(100);
    EXPECT_EQ(list->textAt({0, 0}), "row0");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 60}), nullptr);  // out of view
    // Rows that are only partly visible count: 14 rows take 616 of the 639 points, and the
    // fifteenth shows in the last 23.
    const auto visible = table->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    // The header takes 28 points; rows of 44 fill the remaining 639 of 667.
    EXPECT_EQ(visible.size(), 15u);
    EXPECT_EQ(table->contentSize().height, 28 + 100 * 44);
    EXPECT_EQ(table->cellForRowAtIndexPath({5, 0}), nullptr);  // no such section
}

TEST_F(UITableViewTest, ScrollingReusesCellsByIdentifier) {
    fill(100);
    const int madeBefore = list->cellsMade;
    // Row 50 at the top means an offset of 28 + 2200 = 2228. From there 15 rows fill 660 of 667
    // points and a sixteenth shows in the last 7, hence one cell more than the 15 in use before.
    table->scrollToRowAtIndexPath({0, 50}, UITableViewScrollPosition::Top, false);
    EXPECT_EQ(list->textAt({0, 50}), "row50");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    // Rows coming into view got recycled cells; one more row fits now that the header is gone.
    EXPECT_EQ(list->cellsMade, madeBefore + 1);
    EXPECT_EQ(table->contentOffset().y, 28 + 50 * 44);
    EXPECT_EQ(std::count(list->calls.begin(), list->calls.end(), "cell {0, 50}"), 1);

    // Row 99 at the top would need an offset of 4384, but the content ends at 4428 and the table
    // is 667 high, so it stops at 3761.
    table->scrollToRowAtIndexPath({0, 99}, UITableViewScrollPosition::Top, false);
    // The offset stops at the end of the content.
    EXPECT_EQ(table->contentOffset().y, table->contentSize().height - table->bounds().size.height);
    EXPECT_EQ(list->textAt({0, 99}), "row99");
}

TEST_F(UITableViewTest, UnregisteredIdentifierDequeuesNothing) {
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Other"), nullptr);
    EXPECT_EQ(table->dequeueReusableCellWithIdentifierForIndexPath("Other", {0, 0}), nullptr);
    EXPECT_NE(table->dequeueReusableCellWithIdentifier("Cell"), nullptr);
}

TEST_F(UITableViewTest, TapSelectsAndTellsTheDelegate) {
    list->calls.clear();
    TouchSynthesizer().tapView(table->cellForRowAtIndexPath({0, 1}));
    EXPECT_EQ(list->calls, (Log{"select {0, 1}"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (NSIndexPath{0, 1}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    list->calls.clear();
    TouchSynthesizer().tapView(table->cellForRowAtIndexPath({1, 0}));
    // The old row is reported before the new one; only one row is selected at a time here.
    EXPECT_EQ(list->calls, (Log{"deselect {0, 1}", "select {1, 0}"}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    // Selecting by code tells nobody.
    list->calls.clear();
    table->selectRowAtIndexPath(NSIndexPath{0, 0}, false, UITableViewScrollPosition::None);
    EXPECT_TRUE(list->calls.empty());
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<NSIndexPath>{{0, 0}}));
    table->allowsSelection = false;
    TouchSynthesizer().tapView(table->cellForRowAtIndexPath({0, 2}));
    EXPECT_TRUE(list->calls.empty());
}

TEST_F(UITableViewTest, ReappearingClearsTheSelection) {
    table->selectRowAtIndexPath(NSIndexPath{0, 0}, false, UITableViewScrollPosition::None);
    auto other = std::make_shared<UIViewController>();
    // Without animation the list is covered and uncovered at once, so it appears again before the
    // check.
    list->presentViewController(other, false);
    other->dismissViewControllerAnimated(false);
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(UITableViewTest, SwipeDeleteGoesToTheDataSourceAndTheRowLeaves) {
    // The row action reaches tableViewCommitEditingStyleForRowAtIndexPath, which erases a1 and
    // tells the table, so a2 moves up to row 1.
    EXPECT_TRUE(table->simulateUserRowAction({0, 1}, "Delete"));
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(table->lastUpdateWasConsistent());
    EXPECT_EQ(list->textAt({0, 1}), "a2");
    // No action of that title is offered for the row, so the call is refused.
    EXPECT_FALSE(table->simulateUserRowAction({0, 1}, "Archive"));
}

TEST_F(UITableViewTest, MovingARowInEditingMode) {
    EXPECT_FALSE(table->simulateUserMoveRow({0, 0}, {1, 0}));  // not editing
    // Set on the controller, which passes it on to the table and from there to the cells on
    // screen.
    list->setEditing(true, false);
    EXPECT_TRUE(table->isEditing());
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0})->isEditing());
    EXPECT_TRUE(table->simulateUserMoveRow({0, 0}, {1, 1}));
    EXPECT_EQ(list->model[1], (std::vector<std::string>{"b0", "a0", "b1"}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
    EXPECT_EQ(list->textAt({1, 1}), "a0");
    list->canMove = false;
    EXPECT_FALSE(table->simulateUserMoveRow({0, 0}, {1, 0}));
}

TEST_F(UITableViewTest, BatchUpdatesKeepCellsAndSelectionOfSurvivingRows) {
    auto b1 = table->cellForRowAtIndexPath({1, 1});
    table->selectRowAtIndexPath(NSIndexPath{1, 1}, false, UITableViewScrollPosition::None);
    list->calls.clear();
    // Within a batch, deletions are given in row numbers from before the update and insertions in
    // numbers from after it. The counts are compared at endUpdates, when section 0 must hold 3 - 1
    // = 2 rows and section 1 must hold 2 + 1 = 3.
    table->beginUpdates();
    list->model[0].erase(list->model[0].begin());
    list->model[1].insert(list->model[1].begin(), "new");
    table->deleteRowsAtIndexPaths({{0, 0}}, UITableViewRowAnimation::Fade);
    table->insertRowsAtIndexPaths({{1, 0}}, UITableViewRowAnimation::Fade);
    table->endUpdates();
    EXPECT_TRUE(table->lastUpdateWasConsistent());
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 2}), b1);  // the same cell, one row lower
    EXPECT_EQ(table->indexPathForSelectedRow(), (NSIndexPath{1, 2}));
    EXPECT_EQ(list->textAt({1, 0}), "new");
    EXPECT_EQ(list->calls, (Log{"cell {1, 0}"}));  // only the inserted row was asked for
}

TEST_F(UITableViewTest, InconsistentUpdateReloadsInsteadOfCrashing) {
    list->model[0].push_back("extra");
    // Three rows less one should leave 2, but the data source answers 4, so the table gives up the
    // row-by-row update and reloads.
    table->deleteRowsAtIndexPaths({{0, 0}}, UITableViewRowAnimation::Fade);  // the model grew instead
    EXPECT_FALSE(table->lastUpdateWasConsistent());
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    EXPECT_EQ(list->textAt({0, 3}), "extra");
    // There is no section 7; the table must mark the update as inconsistent instead of failing on
    // the index.
    table->deleteRowsAtIndexPaths({{7, 0}}, UITableViewRowAnimation::Fade);
    EXPECT_FALSE(table->lastUpdateWasConsistent());
}

TEST_F(UITableViewTest, SectionsInsertedAndDeleted) {
    list->model.insert(list->model.begin(), {"z0"});
    list->titles.insert(list->titles.begin(), "Z");
    table->insertSections({0}, UITableViewRowAnimation::Fade);
    EXPECT_TRUE(table->lastUpdateWasConsistent());
    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(list->textAt({2, 1}), "b1");
    list->model.erase(list->model.begin() + 1);
    list->titles.erase(list->titles.begin() + 1);
    // Section 1 is A in the numbering after the insertion; removing it leaves Z and B, and b0
    // moves to {1, 0}.
    table->deleteSections({1}, UITableViewRowAnimation::Fade);
    EXPECT_TRUE(table->lastUpdateWasConsistent());
    EXPECT_EQ(list->textAt({1, 0}), "b0");
}

TEST_F(UITableViewTest, GroupedTableAndFooterTitles) {
    struct Grouped : UITableViewController {
        Grouped() : UITableViewController(UITableViewStyle::Grouped) {}
        long tableViewNumberOfRowsInSection(UITableView&, long) override { return 1; }
        std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
            return std::make_shared<UITableViewCell>();
        }
        std::optional<std::string> tableViewTitleForFooterInSection(UITableView&, long) override {
            return std::string("Footnote");
        }
    };
    auto grouped = std::make_shared<Grouped>();
    showInWindow(grouped);
    auto footer = std::dynamic_pointer_cast<UITableViewHeaderFooterView>(grouped->tableView()->footerViewForSection(0));
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->textLabel()->text(), std::optional<std::string>("Footnote"));
    // One row of 44 points with 18 and 28 points around it, 90 in all.
    EXPECT_EQ(grouped->tableView()->rectForSection(0).size.height, 18 + 44 + 28);
}

TEST_F(UITableViewTest, PullToRefreshStartsRefreshing) {
    auto refresh = std::make_shared<UIRefreshControl>();
    int pulls = 0;
    refresh->addTarget(nullptr, "refresh:", [&](UIControl&) { ++pulls; }, UIControlEventValueChanged);
    list->setRefreshControl(refresh);
    // Drags down 160 points from the table's resting position, so the pull goes past the top of
    // the content.
    TouchSynthesizer().stroke({{100, 100}, {100, 130}, {100, 200}, {100, 260}}, 0.1);
    EXPECT_EQ(pulls, 1);
    EXPECT_TRUE(refresh->isRefreshing());
    EXPECT_EQ(table->contentOffset().y, 0);  // it settles back
}

}  // namespace
}  // namespace kestrin::test

namespace kestrin::test {
namespace {

using namespace platform;

// An accessory view with a size of its own (a switch) keeps it and stays
// inside the cell; one without a size takes the accessory column.
TEST(UITableViewCellLayoutTest, AccessoryViewsStayInsideTheCell) {
    struct Case {
        CGSize accessory;
        CGRect expected;
    };
    // With a size of its own, x is 320 - 15 - 51 = 254, which leaves a 15 point margin at the
    // right, and y is 6.5, which centres 31 in 44. Without one, the view gets a column 38 wide at
    // x 282, as high as the cell.
    const Case cases[] = {
        {{51, 31}, {{320 - 15 - 51, (44 - 31) / 2.0}, {51, 31}}},
        {{0, 0}, {{320 - 38, 0}, {38, 44}}},
    };
    for (const Case& c : cases) {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "cell");
        cell->setFrame({{0, 0}, {320, 44}});
        auto accessory = std::make_shared<UIView>(CGRect{{0, 0}, c.accessory});
        cell->setAccessoryView(accessory);
        const auto content = cell->contentView();
        cell->layoutSubviews();
        const CGRect frame = accessory->frame();
        EXPECT_DOUBLE_EQ(frame.origin.x, c.expected.origin.x) << c.accessory.width;
        EXPECT_DOUBLE_EQ(frame.origin.y, c.expected.origin.y) << c.accessory.width;
        EXPECT_DOUBLE_EQ(frame.size.width, c.expected.size.width) << c.accessory.width;
        EXPECT_DOUBLE_EQ(frame.size.height, c.expected.size.height) << c.accessory.width;
        EXPECT_LE(frame.origin.x + frame.size.width, 320);
        EXPECT_LE(content->frame().size.width, frame.origin.x);
    }
}

}  // namespace
TEST_F(UITableViewTest, ASectionTitleReadsAsACaptionNotAsARow) {
    window->layoutIfNeeded();
    auto header = std::dynamic_pointer_cast<UITableViewHeaderFooterView>(list->tableView()->headerViewForSection(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->textLabel()->text(), "A");
    auto row = list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    ASSERT_TRUE(row);
    EXPECT_LT(header->textLabel()->font().pointSize, row->textLabel()->font().pointSize);
    const auto& colour = header->textLabel()->textColor();
    // Black sums to 0 over the three channels; more than 0.9 means an average above 0.3 each.
    EXPECT_GT(colour.red + colour.green + colour.blue, 0.9) << "grey, not the black of a row";
}

}  // namespace kestrin::test
