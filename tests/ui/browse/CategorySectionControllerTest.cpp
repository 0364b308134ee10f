/*
 * Shows the section order editor in a navigation controller and checks it in its plain and its
 * custom style. In the plain style, rows are moved by calling the table's move method directly,
 * and the result is read back from user defaults and from a counted refresh notification. In the
 * custom style, the checks cover row height, the background picture chosen for each row and the
 * loading of those pictures.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "items/SectionCategoryDataSource.h"
#include "items/SectionCategoryInteractionController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "tests/ui/browse/BrowseWindowFixture.h"
#include "platform/uikit/UILabel.h"
#include "ui/browse/CategorySectionController.h"
#include "ui/common/UIViewWithGradientAndBackground.h"

namespace kestrin::test {

namespace {

class CategorySectionControllerTest : public BrowseWindowTest {
protected:
    // Reads the saved order straight from user defaults, past the editor and its data model. A
    // missing key or a value that is not an array gives an empty list.
    static std::vector<std::string> storedOrder() {
        std::vector<std::string> keys;
        auto value = platform::NSUserDefaults::standardUserDefaults()->objectForKey(SectionCategoryDataSource::kSectionCatOrderKey);
        if (!value.array()) return keys;
        for (const auto& key : *value.array()) keys.push_back(key.stringOr());
        return keys;
    }
};

TEST_F(CategorySectionControllerTest, MovingASectionStoresTheOrderAndAnnouncesIt) {
    auto editor = std::make_shared<CategorySectionController>();
    show(std::make_shared<platform::UINavigationController>(editor));
    EXPECT_EQ(editor->title(), "Section Order");
    // The table is in editing mode as soon as it is shown, with no button pressed.
    EXPECT_TRUE(editor->tableView()->isEditing());
    const auto sections = editor->dataModel()->sectionICs();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0]->sectionKey(), SectionCategoryInteractionController::kLocalSectionKey);
    EXPECT_DOUBLE_EQ(editor->tableViewHeightForRowAtIndexPath(*editor->tableView(), {0, 0}), 50);
    EXPECT_FALSE(editor->customBackgroundForCellAtIndex({0, 0})) << "no row pictures in the plain style";
    picture("section-order.png");

    int announced = 0;
    // The handler refers to the local counter, and the observer is declared after it so that it is
    // destroyed first.
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        "RootControllerRefreshData", nullptr, [&](const platform::NSNotification&) { ++announced; });
    struct Case {
        long from, to;
        std::string first;
    };
    // Onto its own place the order is still stored and announced.
    for (const auto& c : std::vector<Case>{{0, 0, SectionCategoryInteractionController::kLocalSectionKey},
                                           {0, 1, SectionCategoryInteractionController::kSearchViewsSectionKey}}) {
        editor->tableViewMoveRowAtIndexPathToIndexPath(*editor->tableView(), {0, c.from}, {0, c.to});
        const auto order = storedOrder();
        ASSERT_FALSE(order.empty());
        // The order is filtered to the visible sections before comparing, so a stored key that has
        // no row cannot be taken for the first one.
        const auto visible = SectionCategoryDataSource::filterVisibleSection(order);
        ASSERT_FALSE(visible.empty());
        EXPECT_EQ(visible.front(), c.first);
    }
    EXPECT_EQ(announced, 2);
}

TEST_F(CategorySectionControllerTest, TheCustomStylePicksRowPicturesByPosition) {
    auto editor = std::make_shared<CategorySectionController>();
    // Set before the editor is shown, so its view is built in the custom style from the start.
    editor->needCustomNavigationBar = true;
    show(std::make_shared<platform::UINavigationController>(editor));
    // With two sections, row 0 is the top of the table and row 1 the bottom, so each gets a
    // different picture.
    EXPECT_EQ(editor->customBackgroundForCellAtIndex({0, 0}), std::string("Background_Table_Top.png"));
    EXPECT_EQ(editor->customBackgroundForCellAtIndex({0, 1}), std::string("Background_Table_Bottom.png"));
    EXPECT_DOUBLE_EQ(editor->tableViewHeightForRowAtIndexPath(*editor->tableView(), {0, 0}), 65);
    // The rows' white text stands on the dark screen background, not on white.
    EXPECT_TRUE(std::dynamic_pointer_cast<UIViewWithGradientAndBackground>(editor->tableView()->backgroundView()));
    // Every row picture and its selected look ships with the app.
    for (long row : {0, 1}) {
        auto cell = editor->tableView()->cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell);
        for (const auto& view : {cell->backgroundView, cell->selectedBackgroundView}) {
            auto picture = std::dynamic_pointer_cast<platform::UIImageView>(view);
            // A view that is missing or of another type gives null here and stops the test before
            // its image is read.
            ASSERT_TRUE(picture) << "row " << row;
            EXPECT_TRUE(picture->image()) << "row " << row;
        }
        EXPECT_EQ(cell->textLabel()->shadowColor, platform::UIColor::blackColor()) << "row " << row;
    }
    // A table of two rows uses only the top and bottom pictures, so these are loaded by name to
    // show that they exist too.
    for (const char* name : {"Background_Table_One.png", "Background_Table_Middle.png", "Background_Table_Middle_selected.png"}) {
        EXPECT_TRUE(platform::UIImage::imageNamed(name)) << name;
    }
    picture("section-order-custom.png");
}

}  // namespace

}  // namespace kestrin::test
