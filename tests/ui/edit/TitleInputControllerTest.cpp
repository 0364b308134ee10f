/*
 * Checks that TitleInputController carries an item's title into a text field and back again, and
 * that ItemFieldMenuController keeps the field and item it was made with.
 */
#include <gtest/gtest.h>

#include "tests/ui/edit/CardFieldFixture.h"
#include "ui/edit/ItemFieldMenuController.h"
#include "ui/edit/TitleInputController.h"

namespace kestrin::test {
namespace {

using namespace platform;

TEST_F(CardFieldTest, TheTitleControllerReadsAndWritesTheItemTitle) {
    ASSERT_TRUE(item->setTitle(std::string("My bank")));
    auto titleField = addView<UITextField>(0, {{20, 10}, {300, 30}});
    TitleInputController controller(titleField, item);
    controller.loadData();
    EXPECT_EQ(titleField->text(), "My bank");
    EXPECT_EQ(titleField->placeholder(), std::optional<std::string>("Item Title"));

    // The item gets the new title through saveData, so the text is set first.
    titleField->setText("My other bank");
    controller.saveData();
    EXPECT_EQ(item->title(), std::optional<std::string>("My other bank"));

    // The flag picks the text colour: true gives black and false gives white.
    controller.setFontColorForMode(true);
    EXPECT_EQ(titleField->textColor(), UIColor::blackColor());
    controller.setFontColorForMode(false);
    EXPECT_EQ(titleField->textColor(), UIColor::whiteColor());
}

TEST_F(CardFieldTest, TheMenuControllerHoldsItsFieldAndItem) {
    auto menu = ItemFieldMenuController::ItemFieldMenuControllerFieldIC(field("Password"), item);
    EXPECT_EQ(menu->fieldIC(), field("Password"));
    EXPECT_EQ(menu->itemIC(), item);
}

}  // namespace
}  // namespace kestrin::test
