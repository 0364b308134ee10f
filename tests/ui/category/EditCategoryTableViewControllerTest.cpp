// The static summary of a category (name, protection switch, store) and the
// category form cell with its controls.

#include "ui/category/EditCategoryTableViewController.h"

#include <gtest/gtest.h>

#include "items/CategoryInteractionController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "store/ContextObject.h"
#include "tests/ui/browse/BrowseWindowFixture.h"
#include "ui/category/EditCategoryCell.h"

namespace kestrin::test {
namespace {

class EditCategoryTableViewControllerTest : public BrowseWindowTest {};

TEST_F(EditCategoryTableViewControllerTest, ShowsTheNameTheProtectionAndTheStoreAndWritesNothing) {
    for (bool protectedCategory : {true, false}) {
        SCOPED_TRACE(protectedCategory);
        auto category = categoryIC();
        ASSERT_TRUE(category);
        category->setDoubleProtected(protectedCategory);
        auto summary = std::make_shared<EditCategoryTableViewController>();
        summary->setCatIC(category);
        show(std::make_shared<platform::UINavigationController>(summary));
        settle(1);
        EXPECT_EQ(summary->tableView()->numberOfRowsInSection(0), 5);
        EXPECT_EQ(summary->categoryNameCell()->detailTextLabel()->text(), category->localizedName());
        EXPECT_EQ(summary->passwordProtectedCell()->detailTextLabel()->text(), "");
        ASSERT_TRUE(summary->protectionSwitch());
        EXPECT_EQ(summary->protectionSwitch()->isOn(), protectedCategory);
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
    cell.setFrame(platform::CGRectMake(0, 0, 320, 176));
    cell.contentView()->setFrame(platform::CGRectMake(0, 0, 320, 176));
    cell.layoutSubviews();
    const auto content = cell.contentView();
    for (const std::shared_ptr<platform::UIView>& control :
         std::vector<std::shared_ptr<platform::UIView>>{cell.titleTextField(), cell.segmentedControl(), cell.labelForSwitch(),
                                                        cell.switchControl(), cell.labelForImagePicker(),
                                                        cell.imagePickerButton()}) {
        ASSERT_TRUE(control);
        EXPECT_EQ(control->superview(), content);
        EXPECT_LE(platform::CGRectGetMaxX(control->frame()), 320);
    }
    EXPECT_LE(platform::CGRectGetMaxX(cell.labelForSwitch()->frame()), platform::CGRectGetMinX(cell.switchControl()->frame()));
    EXPECT_LE(platform::CGRectGetMaxX(cell.labelForImagePicker()->frame()),
              platform::CGRectGetMinX(cell.imagePickerButton()->frame()));
    EXPECT_LE(platform::CGRectGetMaxY(cell.titleTextField()->frame()), platform::CGRectGetMinY(cell.segmentedControl()->frame()));
}

}  // namespace
}  // namespace kestrin::test
