// The static summary of a category (name, protection switch, store) and the
// category form cell with its controls.

#include "ui/category/EditCategoryTableViewController.h"

#include <gtest/gtest.h>

#include "items/CategoryInteractionController.h"
#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewController.h"
#include "platform/uikit/UITextField.h"
#include "store/ContextObject.h"
#include "tests/ui/browse/BrowseWindowFixture.h"
#include "ui/category/EditCategoryCell.h"

namespace kestrin::test {
namespace {

class EditCategoryTableViewControllerTest : public BrowseWindowTest {};

// A table of one category form row.
class FormTable : public platform::UITableViewController {
public:
    // The cell is built and filled by the test before the table exists, and the table only hands
    // it out.
    explicit FormTable(std::shared_ptr<EditCategoryCell> cell) : cell_(std::move(cell)) {}
    long numberOfSectionsInTableView(platform::UITableView&) override { return 1; }
    long tableViewNumberOfRowsInSection(platform::UITableView&, long) override { return 1; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override {
        // One cell object can fill only one place in a table, which is why the counts above are
        // fixed at one section and one row. Returning the same object also lets a test compare the
        // visible cell with its form.
        return cell_;
    }

private:
    std::shared_ptr<EditCategoryCell> cell_;
};

TEST_F(EditCategoryTableViewControllerTest, ShowsTheNameTheProtectionAndTheStoreAndWritesNothing) {
    // Both states are tried, because a switch that ignored the category would still be right for
    // one of them.
    for (bool protectedCategory : {true, false}) {
        SCOPED_TRACE(protectedCategory);
        auto category = categoryIC();
        ASSERT_TRUE(category);
        // The protection is changed on the category object and not committed, which is enough for
        // a summary that reads the object it is given.
        category->setDoubleProtected(protectedCategory);
        auto summary = std::make_shared<EditCategoryTableViewController>();
        summary->setCatIC(category);
        show(std::make_shared<platform::UINavigationController>(summary));
        settle(1);
        EXPECT_EQ(summary->tableView()->numberOfRowsInSection(0), 5);
        EXPECT_EQ(summary->categoryNameCell()->detailTextLabel()->text(), category->localizedName());
        // Empty text and no text are told apart here: the protection row has a detail text that is
        // empty, while the icon row further down has none at all.
        EXPECT_EQ(summary->passwordProtectedCell()->detailTextLabel()->text(), "");
        ASSERT_TRUE(summary->protectionSwitch());
        EXPECT_EQ(summary->protectionSwitch()->isOn(), protectedCategory);
        // The switch lies inside the accessory view and is not that view itself, so its parent is
        // compared.
        EXPECT_EQ(summary->protectionSwitch()->superview(), summary->passwordProtectedCell()->accessoryView());
        EXPECT_EQ(summary->contextCell()->detailTextLabel()->text(), local()->displayName());
        EXPECT_FALSE(summary->iconCell()->detailTextLabel()->text());
        if (protectedCategory) writePicture("edit-category-summary.png");

        // The switch has no action: the category keeps its protection.
        summary->protectionSwitch()->setOn(!protectedCategory);
        EXPECT_EQ(category->isDoubleProtected(), protectedCategory);
    }
}

TEST_F(EditCategoryTableViewControllerTest, TheFormCellCarriesItsControlsWithoutOverlap) {
    auto form = EditCategoryCell::cellWithIdentifier("form");
    auto& cell = *form;
    // There is no table here to size the cell, so the cell and its content view get their frames
    // by hand before the layout is run. The content view is given the full 320 points, which is
    // the right edge tested below.
    cell.setFrame(platform::CGRectMake(0, 0, 320, 176));
    cell.contentView()->setFrame(platform::CGRectMake(0, 0, 320, 176));
    cell.layoutSubviews();
    const auto content = cell.contentView();
    // The controls are of different classes, so they are listed as plain views to go through one
    // loop.
    for (const std::shared_ptr<platform::UIView>& control :
         std::vector<std::shared_ptr<platform::UIView>>{cell.titleTextField(), cell.segmentedControl(), cell.labelForSwitch(),
                                                        cell.switchControl(), cell.labelForImagePicker(),
                                                        cell.imagePickerButton()}) {
        ASSERT_TRUE(control);
        EXPECT_EQ(control->superview(), content);
        EXPECT_LE(platform::CGRectGetMaxX(control->frame()), 320);
    }
    // The controls are compared in pairs: each label must end before the control to its right
    // begins, and the title must end above the segments. Touching edges are allowed, so a label
    // ending at 200 beside a switch starting at 200 passes.
    EXPECT_LE(platform::CGRectGetMaxX(cell.labelForSwitch()->frame()), platform::CGRectGetMinX(cell.switchControl()->frame()));
    EXPECT_LE(platform::CGRectGetMaxX(cell.labelForImagePicker()->frame()),
              platform::CGRectGetMinX(cell.imagePickerButton()->frame()));
    EXPECT_LE(platform::CGRectGetMaxY(cell.titleTextField()->frame()), platform::CGRectGetMinY(cell.segmentedControl()->frame()));
}

TEST_F(EditCategoryTableViewControllerTest, TheFormCellShowsItsControlsInATable) {
    auto form = EditCategoryCell::cellWithIdentifier("form");
    form->titleTextField()->setText(std::string("Travel"));
    form->segmentedControl()->insertSegmentWithTitle("Local", 0, false);
    form->segmentedControl()->insertSegmentWithTitle("Synchronized", 1, false);
    // The segments are inserted first, because an index can be selected only once its segment
    // exists.
    form->segmentedControl()->setSelectedSegmentIndex(0);
    form->labelForSwitch()->setText(std::string("Master Code Protected"));
    form->switchControl()->setOn(true);
    form->labelForImagePicker()->setText(std::string("Background"));
    form->imagePickerButton()->setTitle(std::string("+"), platform::UIControlStateNormal);
    form->imagePickerButton()->setTitleColor(platform::UIColor::grayColor(), platform::UIControlStateNormal);
    auto table = std::make_shared<FormTable>(form);
    show(std::make_shared<platform::UINavigationController>(table));
    // The height is the one the layout test uses. It is set after the table is on screen, so the
    // reload is needed for the row to take it up.
    table->tableView()->setRowHeight(176);
    table->tableView()->reloadData();
    settle(1);
    // This shows that the row on screen is the very form filled above; otherwise the frames
    // checked below would not be the ones the table laid out.
    ASSERT_EQ(table->tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(0, 0)), form);
    // Every control lies inside the row as the table shows it.
    const auto row = form->contentView()->bounds();
    // A row that has not been laid out has no width, and comparing frames with it would say
    // nothing about the layout.
    ASSERT_GT(row.size.width, 0);
    for (const std::shared_ptr<platform::UIView>& control :
         std::vector<std::shared_ptr<platform::UIView>>{form->titleTextField(), form->segmentedControl(), form->labelForSwitch(),
                                                        form->switchControl(), form->labelForImagePicker(),
                                                        form->imagePickerButton()}) {
        // The content view's bounds are used because the controls' frames are measured in that
        // same coordinate space.
        EXPECT_TRUE(platform::CGRectContainsRect(row, control->frame()));
    }
    writePicture("edit-category-form-cell.png");
}

}  // namespace
}  // namespace kestrin::test
