#include <gtest/gtest.h>

#include "auth/DoubleProtectedAuthenticationManager.h"
#include "items/CategoryInteractionController.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "tests/ui/browse/BrowseScreenFixture.h"
#include "ui/browse/DisplayModeFactory.h"
#include "ui/browse/ItemListViewCell.h"
#include "ui/browse/ItemListViewController.h"

namespace kestrin::test {
namespace {

class ItemListViewControllerTest : public BrowseScreenTest {};

TEST_F(ItemListViewControllerTest, RowContentFollowsTheDisplayMode) {
    auto item = addLogin({"Bank", "ann", "Tr0ub4dor&3xyz!", "https://bank.example.org"});
    ASSERT_TRUE(item);
    struct Case {
        DisplayModeFactory::Mode mode;
        std::optional<std::string> detail;
        bool urlControls;
    };
    const Case cases[] = {
        {DisplayModeFactory::userOrderList(true), "https://bank.example.org", true},
        {DisplayModeFactory::alphabeticalList(true), "https://bank.example.org", true},
        // The password stays masked in the strength mode.
        {DisplayModeFactory::passwordStrenghList(true), DoubleProtectedAuthenticationManager::kMaskedInformation, false},
        {DisplayModeFactory::historicalList(true), item->lastModificationDateShortFormat(), false},
        {DisplayModeFactory::itemSize(true), item->itemSize(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode->uniqueID());
        DisplayModeFactory::setCurrentDisplayMode(*c.mode);
        auto container = showContainer(categoryIC());
        auto list = std::dynamic_pointer_cast<ItemListViewController>(container->currentDetailViewController());
        ASSERT_TRUE(list);
        auto cell = std::dynamic_pointer_cast<ItemListViewCell>(
            list->tableViewCellForRowAtIndexPath(*list->tableView(), {0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->c_textLabel()->text(), "Bank");
        EXPECT_EQ(cell->c_detailTextLabel()->text(), c.detail);
        EXPECT_EQ(cell->isURLPasswordFeatureEnabled(), c.urlControls);
        if (c.urlControls) {
            EXPECT_EQ(cell->c_loginLabel()->text(), "ann");
            EXPECT_FALSE(cell->c_passwordStrengh()->isHidden());
        }
        screenshot("list-" + c.mode->englishTitle().substr(0, 4));
    }
}

TEST_F(ItemListViewControllerTest, RevealShowsTheSecuredSecondLine) {
    addLogin({"Bank", "ann", "Tr0ub4dor&3xyz!"});
    DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::passwordStrenghList(true));
    auto container = showContainer(categoryIC());
    auto list = std::dynamic_pointer_cast<ItemListViewController>(container->currentDetailViewController());
    ASSERT_TRUE(list);
    list->revealSecondaryInformation({0, 0});
    auto cell = std::dynamic_pointer_cast<ItemListViewCell>(
        list->tableViewCellForRowAtIndexPath(*list->tableView(), {0, 0}));
    EXPECT_EQ(cell->c_detailTextLabel()->text(), "Tr0ub4dor&3xyz!");
}

TEST_F(ItemListViewControllerTest, RowsCannotBeDraggedInTheSearchViewOrAnUnorderedMode) {
    addLogins({{"One"}, {"Two"}});
    DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::userOrderList(true));
    auto container = showContainer(categoryIC());
    auto list = std::dynamic_pointer_cast<ItemListViewController>(container->currentDetailViewController());
    EXPECT_TRUE(list->tableViewCanMoveRowAtIndexPath(*list->tableView(), {0, 0}));
    DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::alphabeticalList(true));
    container->setCurrentDisplayMode(DisplayModeFactory::currentDisplayMode());
    EXPECT_FALSE(list->tableViewCanMoveRowAtIndexPath(*list->tableView(), {0, 0}));
}

}  // namespace
}  // namespace kestrin::test
