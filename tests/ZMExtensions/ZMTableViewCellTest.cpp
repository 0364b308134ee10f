/*
 * Checks how a table cell takes on a row: set-up copies the row's values into the outlets, and a
 * table then uses the same cell again for other rows. The rule behind most tests is that absent
 * texts and images clear the old value, while absent progress, accessory and segments leave it in
 * place. Cells are built by hand as a nib would build them, or come out of a real table through
 * dequeueAndSetupCellWithRow(), which finds the cell, sets it up and then runs the row's display
 * block. The remembered row of needRefresh() is separate state that set-up does not touch.
 */
#include "ZMExtensions/ZMTableViewCell.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZMExtensions/UITableView+Extensions.h"
#include "ZMExtensions/ZMAdjustableCellManager.h"
#include "ZMExtensions/ZMRowObject.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINib.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/MainQueueFixture.h"

namespace {

using platform::NSIndexPath;
using platform::UITableViewCellAccessoryType;
using platform::UITableViewCellSelectionStyle;
using zm::ZMRowObject;
using zm::ZMTableViewCell;

// A cell as its interface file would make it: every outlet connected, then awakeFromNib.
std::shared_ptr<ZMTableViewCell> makeNibTableCell(bool withTitle = true) {
    auto cell = std::make_shared<ZMTableViewCell>(platform::UITableViewCellStyle::Default, "Cell");
    // Passing false leaves the title outlet null, which lets a test check that set-up copes with
    // an unconnected outlet.
    if (withTitle) cell->setZmTitleLabel(std::make_shared<platform::UILabel>());
    cell->setZmSubTitleLabel(std::make_shared<platform::UILabel>());
    cell->setZmImageView(std::make_shared<platform::UIImageView>());
    cell->setZmProgressIndicator(std::make_shared<platform::UIProgressView>());
    cell->setZmSegmentedControl(std::make_shared<platform::UISegmentedControl>());
    cell->setAdjustableContainer(std::make_shared<platform::UIView>());
    // The null check skips the title when it was left out; the other five views are put in the
    // content view in either case.
    for (const auto& v : std::vector<std::shared_ptr<platform::UIView>>{cell->zmTitleLabel(), cell->zmSubTitleLabel(),
                                                                         cell->zmImageView(), cell->zmProgressIndicator(),
                                                                         cell->zmSegmentedControl(),
                                                                         cell->adjustableContainer()})
        if (v) cell->contentView()->addSubview(v);
    // Runs last because a nib connects its outlets before it wakes the cell. Cells made this way
    // have an adjustable cell manager afterwards, unlike cells that are only constructed.
    cell->awakeFromNib();
    return cell;
}

// The user picks a segment: the control selects it and sends its value change.
void userSelectsSegment(platform::UISegmentedControl& control, long index) {
    // Setting the index from code sends no event, so the value change has to be sent by hand, as
    // the system does for a touch.
    control.setSelectedSegmentIndex(index);
    control.sendActionsForControlEvents(platform::UIControlEventValueChanged);
}

class ZMTableViewCellTest : public kestrin::test::MainQueueFixture {
protected:
    std::shared_ptr<platform::UIViewController> controller_ = std::make_shared<platform::UIViewController>();
};

// A row can be selected when it has a selection block or shows a disclosure indicator. A checkmark
// alone does not make it selectable, and a block does so without changing the accessory.
TEST_F(ZMTableViewCellTest, SelectionStyleFollowsTheRow) {
    struct Case {
        const char* name;
        bool selectionBlock;
        std::optional<UITableViewCellAccessoryType> accessory;
        UITableViewCellSelectionStyle style;
        UITableViewCellAccessoryType shown;
    } cases[] = {
        {"nothing", false, std::nullopt, UITableViewCellSelectionStyle::None, UITableViewCellAccessoryType::None},
        {"checkmark", false, UITableViewCellAccessoryType::Checkmark, UITableViewCellSelectionStyle::None,
         UITableViewCellAccessoryType::Checkmark},
        {"disclosure", false, UITableViewCellAccessoryType::DisclosureIndicator, UITableViewCellSelectionStyle::Default,
         UITableViewCellAccessoryType::DisclosureIndicator},
        {"block", true, std::nullopt, UITableViewCellSelectionStyle::Default, UITableViewCellAccessoryType::None},
        {"block and checkmark", true, UITableViewCellAccessoryType::Checkmark, UITableViewCellSelectionStyle::Default,
         UITableViewCellAccessoryType::Checkmark},
    };
    for (const auto& c : cases) {
        // Each case needs a new cell, because a row without an accessory would keep the one left
        // by the case before.
        auto cell = makeNibTableCell();
        auto row = ZMRowObject::initWithTitle(c.name);
        if (c.selectionBlock) row->selectionBlock = [](const NSIndexPath&) {};
        row->cellDisclosureIndicator = c.accessory;
        cell->setup(row, controller_);
        EXPECT_EQ(cell->selectionStyle(), c.style) << c.name;
        EXPECT_EQ(cell->accessoryType(), c.shown) << c.name;
        EXPECT_EQ(cell->parentController(), controller_);
    }
}

TEST_F(ZMTableViewCellTest, TextsAndImageAreAlwaysSetOthersOnlyWhenTheRowHasThem) {
    auto cell = makeNibTableCell();
    // The empty braces pass an empty selection block, so this row has texts but nothing to run on
    // a tap.
    auto first = ZMRowObject::initWithTitleSubtitleSelectionBlock("One", "First", {});
    first->image = platform::UIImage::imageWithSize({10, 10});
    first->progressPct = 0.25f;
    first->cellDisclosureIndicator = UITableViewCellAccessoryType::DisclosureIndicator;
    cell->setup(first, controller_);
    EXPECT_EQ(cell->zmTitleLabel()->text(), "One");
    EXPECT_EQ(cell->zmSubTitleLabel()->text(), "First");
    EXPECT_EQ(cell->zmImageView()->image(), first->image);
    EXPECT_EQ(cell->zmProgressIndicator()->progress(), 0.25f);

    // Absent texts and image clear; absent progress and accessory keep what was there.
    auto second = std::make_shared<ZMRowObject>();
    // This row sets nothing, as when a used cell is handed to a sparse row. Its texts and image
    // must not show the earlier row's content.
    cell->setup(second, controller_);
    EXPECT_FALSE(cell->zmTitleLabel()->text());
    EXPECT_FALSE(cell->zmSubTitleLabel()->text());
    EXPECT_FALSE(cell->zmImageView()->image());
    EXPECT_EQ(cell->zmProgressIndicator()->progress(), 0.25f);
    EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryType::DisclosureIndicator);

    // A change to the row after set-up is seen only at the next set-up.
    second->title = "Later";
    EXPECT_FALSE(cell->zmTitleLabel()->text());
    cell->setup(second, controller_);
    EXPECT_EQ(cell->zmTitleLabel()->text(), "Later");

    // Missing outlets are skipped.
    auto partial = makeNibTableCell(false);
    // The title is passed over, and the outlets after it are still filled.
    partial->setup(first, controller_);
    EXPECT_EQ(partial->zmSubTitleLabel()->text(), "First");
}

TEST_F(ZMTableViewCellTest, SegmentsShowTheRowAndReportUserChangesOnce) {
    auto cell = makeNibTableCell();
    auto control = cell->zmSegmentedControl();
    std::vector<long> changes;
    auto row = ZMRowObject::initWithTitle("Kind");
    // The titles and the index are optional fields of the row; set-up rebuilds the segments from
    // the first and then selects the second.
    row->multipleTitle = std::vector<std::string>{"Day", "Week", "Month"};
    row->currentIndex = 1;
    row->segmentedChangedBlock = [&changes](long index) { changes.push_back(index); };

    cell->setup(row, controller_);
    cell->setup(row, controller_);  // a second set-up must not register the action twice
    ASSERT_EQ(control->numberOfSegments(), 3);
    EXPECT_EQ(control->titleForSegmentAtIndex(0), "Day");
    EXPECT_EQ(control->titleForSegmentAtIndex(2), "Month");
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    EXPECT_EQ(control->tintColor(), platform::UIColor::colorWithRed(0, 69.0 / 255, 111.0 / 255, 1));
    // Two entries here would report one choice twice, and changes below would read {2, 2}.
    EXPECT_EQ(control->actionsForTarget(std::weak_ptr<void>(), platform::UIControlEventValueChanged).size(), 1u);

    // The choice reaches the outside only through the block, so a screen that wants to keep it
    // must store it there; the row still says 1.
    userSelectsSegment(*control, 2);
    EXPECT_EQ(changes, (std::vector<long>{2}));
    EXPECT_EQ(row->currentIndex, 1);  // the row is not changed

    // An empty title list: no segment, no selection set, the action still once, the block copied.
    std::vector<long> other;
    auto empty = ZMRowObject::initWithTitle("Empty");
    empty->multipleTitle = std::vector<std::string>{};
    empty->currentIndex = 0;
    empty->segmentedChangedBlock = [&other](long index) { other.push_back(index); };
    // Clears the selection made above, so that an index found after set-up can only come from
    // set-up. The row asks for index 0, which does not exist among zero segments.
    control->setSelectedSegmentIndex(platform::UISegmentedControlNoSegment);
    cell->setup(empty, controller_);
    EXPECT_EQ(control->numberOfSegments(), 0);
    EXPECT_EQ(control->selectedSegmentIndex(), platform::UISegmentedControlNoSegment);
    EXPECT_EQ(control->actionsForTarget(std::weak_ptr<void>(), platform::UIControlEventValueChanged).size(), 1u);
    // The block now belongs to the second row: other grows, while changes keeps its single entry
    // from before.
    control->sendActionsForControlEvents(platform::UIControlEventValueChanged);
    EXPECT_EQ(other.size(), 1u);

    // A row without segments leaves the control and the block alone.
    cell->setup(ZMRowObject::initWithTitle("Plain"), controller_);
    control->sendActionsForControlEvents(platform::UIControlEventValueChanged);
    EXPECT_EQ(other.size(), 2u);
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(ZMTableViewCellTest, NeedRefreshComparesRowIdentities) {
    auto cell = makeNibTableCell();
    auto row = ZMRowObject::initWithTitle("a");
    // The call both answers and remembers. The first call finds no remembered row and stores this
    // one, so the same question asked again gives false; a caller should ask once per row and keep
    // the answer.
    EXPECT_TRUE(cell->needRefresh(row));
    EXPECT_FALSE(cell->needRefresh(row));
    auto other = ZMRowObject::initWithTitle("b");
    EXPECT_TRUE(cell->needRefresh(other));
    EXPECT_EQ(cell->currentAssociatedRow(), other);
    auto twin = ZMRowObject::initWithTitle("c");
    // Equal ids on two different objects show that the comparison uses rowId, not the pointer or
    // the title.
    twin->rowId = other->rowId;
    EXPECT_FALSE(cell->needRefresh(twin));
    EXPECT_EQ(cell->currentAssociatedRow(), other);  // the earlier row object is kept
    // Set-up never changes the remembered row.
    cell->setup(row, controller_);
    EXPECT_EQ(cell->currentAssociatedRow(), other);
}

TEST_F(ZMTableViewCellTest, ScrollPositionsReachTheManagerOfNibCellsOnly) {
    auto cell = makeNibTableCell();
    ASSERT_TRUE(cell->adjustableCellMgr());
    EXPECT_EQ(cell->adjustableImageView(), cell->adjustableContainer());
    auto container = cell->adjustableContainer();
    // Both constraints are added after awakeFromNib() has run, so the manager cannot have found
    // them there. The top one lives on the content view and the height one on the container
    // itself, and a scroll must reach both.
    auto top = platform::NSLayoutConstraint::constraintWithItem(
        container, platform::NSLayoutAttribute::Top, platform::NSLayoutRelation::Equal, cell->contentView(),
        platform::NSLayoutAttribute::Top, 1, 0);
    cell->contentView()->addConstraint(top);
    auto height = platform::NSLayoutConstraint::constraintWithItem(
        container, platform::NSLayoutAttribute::Height, platform::NSLayoutRelation::Equal, nullptr,
        platform::NSLayoutAttribute::NotAnAttribute, 1, 300);
    container->addConstraint(height);
    // A position of 40 moves the top from 0 to 40 and cuts the height from 300 to 260. The bottom
    // edge stays where it was, at 40 + 260 = 300.
    cell->didScrollToPosition(40);
    EXPECT_EQ(top->constant(), 40);
    EXPECT_EQ(height->constant(), 260);

    // This cell is only constructed and never awakened, so it has no manager to pass the position
    // to.
    auto coded = std::make_shared<ZMTableViewCell>(platform::UITableViewCellStyle::Default, "Cell");
    EXPECT_FALSE(coded->adjustableCellMgr());
    coded->didScrollToPosition(40);  // nothing to do, no crash
}

// The data source of a table screen built from rows.
class RowsDataSource : public platform::UITableViewDataSource {
public:
    // The parameter has the same name as the member: outside the parentheses rows is the member,
    // inside them it is the parameter.
    RowsDataSource(std::vector<std::shared_ptr<ZMRowObject>> rows, std::shared_ptr<platform::UIViewController> c)
        : rows(std::move(rows)), controller(std::move(c)) {}
    // The section is ignored, so the same rows would be returned for whichever section is asked
    // for.
    long tableViewNumberOfRowsInSection(platform::UITableView&, long) override { return static_cast<long>(rows.size()); }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& table,
                                                                              const NSIndexPath& indexPath) override {
        // The row index is not checked here; it relies on the table asking only for rows below the
        // count returned above.
        return zm::dequeueAndSetupCellWithRow(table, controller, rows[static_cast<size_t>(indexPath.row)], indexPath);
    }
    std::vector<std::shared_ptr<ZMRowObject>> rows;
    std::shared_ptr<platform::UIViewController> controller;
};

TEST_F(ZMTableViewCellTest, ATableBuiltFromRowsKeepsUnsetValuesInReusedCells) {
    int made = 0;
    // The factory runs when the table needs a new cell and none is waiting for reuse, so made
    // counts real cells and not rows.
    platform::UINib::registerNib("ZMRowCell", [&made](const std::shared_ptr<platform::UIResponder>&) {
        ++made;
        auto cell = makeNibTableCell();
        return std::vector<std::shared_ptr<platform::UIView>>{cell};
    });
    // The table is as high as one row, 44 points, so scrolling by one row pushes the old cell out
    // and makes room for the next.
    auto table = std::make_shared<platform::UITableView>(platform::CGRect{{0, 0}, {320, 44}});
    // The rows below set no cellIdentifier, so they are looked up under this default one.
    table->registerNib(platform::UINib::nibWithNibName("ZMRowCell"), zm::kDefaultCellIdentifier);

    std::vector<std::pair<int, NSIndexPath>> displayed;
    std::vector<std::shared_ptr<ZMRowObject>> rows;
    for (int i = 0; i < 6; ++i) {
        auto row = ZMRowObject::initWithTitle("Row " + std::to_string(i));
        // i is captured by value, so each block reports its own row number even after the loop has
        // moved on.
        row->cellDisplayBlock = [&displayed, i](const NSIndexPath& indexPath) { displayed.emplace_back(i, indexPath); };
        rows.push_back(row);
    }
    // Only row 0 has an accessory, and only rows 0 and 3 have progress. The values seen on the
    // other rows must therefore be left over from earlier use of the cell.
    rows[0]->cellDisclosureIndicator = UITableViewCellAccessoryType::DisclosureIndicator;
    rows[0]->progressPct = 0.7f;
    rows[3]->progressPct = 0.2f;
    auto source = std::make_shared<RowsDataSource>(rows, controller_);
    table->setDataSource(source);
    // Reloading and laying out makes the table ask its data source for the visible cells, which
    // runs their display blocks.
    table->reloadData();
    table->layoutIfNeeded();

    auto first = std::dynamic_pointer_cast<ZMTableViewCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->zmTitleLabel()->text(), "Row 0");
    ASSERT_FALSE(displayed.empty());
    EXPECT_EQ(displayed.front().second, (NSIndexPath{0, 0}));

    // Scroll row by row: the one cell goes back to the pool and comes out for the next row.
    for (int i = 1; i < 6; ++i) {
        // An offset of 44 * i puts row i at the top: row 3 is at 132. The cell is fetched during
        // the layout that follows, so the order of these two calls matters.
        table->setContentOffset({0, 44.0 * i});
        table->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<ZMTableViewCell>(table->cellForRowAtIndexPath({0, i}));
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->zmTitleLabel()->text(), "Row " + std::to_string(i));
        // Rows 1 to 5 set no accessory: the disclosure indicator of row 0 stays.
        EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryType::DisclosureIndicator) << i;
        // Progress: row 0's 0.7 until row 3 sets its own.
        EXPECT_EQ(cell->zmProgressIndicator()->progress(), i < 3 ? 0.7f : 0.2f) << i;
    }
    EXPECT_LE(made, 3);  // cells are reused, not made per row
    // Each row's display block ran with that row's own index path.
    for (const auto& [row, indexPath] : displayed) EXPECT_EQ(indexPath, (NSIndexPath{0, row}));
    // Nibs are registered by name outside the table, and the factory refers to the local made, so
    // the registration is removed before that local goes away.
    platform::UINib::unregisterNib("ZMRowCell");
}

TEST_F(ZMTableViewCellTest, DequeueUsesTheRowsIdentifierAndRunsTheDisplayBlockAfterSetUp) {
    platform::UITableView table(platform::CGRect{{0, 0}, {320, 200}});
    std::shared_ptr<ZMTableViewCell> made;
    // The factory keeps the cell it makes in a local, so the display block and the checks can
    // reach the very cell the table hands out.
    table.registerClass(
        [&made](const std::string& id) {
            made = makeNibTableCell();
            // The identifier is set to the one the table asked for, since the table finds cells
            // for reuse by that name.
            made->setReuseIdentifier(id);
            return made;
        },
        "Cell");
    // Cells of this class are built without outlets, so set-up has nothing to fill and must still
    // return the cell.
    table.registerClass<ZMTableViewCell>("Detail");
    table.registerClass<platform::UITableViewCell>("Plain");

    auto row = ZMRowObject::initWithTitle("Shown");
    std::optional<NSIndexPath> seen;
    std::optional<std::string> titleWhenSeen;
    row->cellDisplayBlock = [&](const NSIndexPath& indexPath) {
        // The index path is kept so the test can see that {2, 5} arrives unchanged.
        seen = indexPath;
        titleWhenSeen = made->zmTitleLabel()->text();  // the set-up has already run
    };
    // The row has no cellIdentifier yet, so this goes through the default, which here leads to the
    // registration for Cell.
    const auto cell = zm::dequeueAndSetupCellWithRow(table, controller_, row, {2, 5});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell, made);
    EXPECT_EQ(cell->reuseIdentifier(), "Cell");
    EXPECT_EQ(seen, (NSIndexPath{2, 5}));
    EXPECT_EQ(titleWhenSeen, "Shown");

    row->cellIdentifier = "Detail";
    EXPECT_EQ(zm::dequeueAndSetupCellWithRow(table, controller_, row, {0, 0})->reuseIdentifier(), "Detail");

    // A cell of another class, or no registration: no cell, no crash.
    row->cellIdentifier = "Plain";
    // The table can make this cell, but it is not a ZMTableViewCell and cannot be set up with a
    // row, so the result is null. Callers must be ready for that, as for an identifier nobody
    // registered.
    EXPECT_EQ(zm::dequeueAndSetupCellWithRow(table, controller_, row, {0, 0}), nullptr);
    row->cellIdentifier = "Unknown";
    EXPECT_EQ(zm::dequeueAndSetupCellWithRow(table, controller_, row, {0, 0}), nullptr);
}

}  // namespace
