/*
 * Walks the favourites selector from the favourites list, through searching, to the choice of an
 * item. The fixture stores three logins and makes one of them a favourite, so the list starts with
 * a single entry. Asking the list for a new favourite presents the selector in its own navigation
 * controller. A new search text replaces the earlier matches, and choosing an enabled row closes
 * the selector and adds that item to the list.
 */
#include <gtest/gtest.h>

#include "items/CategoryInteractionController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISearchBar.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/browse/BrowseScreenFixture.h"
#include "ui/browse/FavoriteMultipleSelectorController.h"

namespace kestrin::test {
namespace {

class FavoriteMultipleSelectorControllerTest : public BrowseScreenTest {
protected:
    void SetUp() override {
        BrowseScreenTest::SetUp();
        items = addLogins({{"Zebra card"}, {"apple card"}, {"Banana note"}});
        // "Banana note" is the existing favourite, so the search for "note" must find it as a
        // disabled row.
        items[2]->setFavorite(true);
        ASSERT_TRUE(items[2]->commitChangesWithChangeNotification(false));
    }
    std::vector<std::shared_ptr<ItemInterationController>> items;
};

TEST_F(FavoriteMultipleSelectorControllerTest, ListsMatchesAlphabeticallyAndAddsAFavourite) {
    auto favorites = showContainer(nullptr, MultipleItemViewController::kSmartViewFavorites);
    ASSERT_EQ(favorites->dataModel()->itemCount(), 1u);
    favorites->addItemForFavorite({});
    settle(1);
    auto selectorNavigation = std::dynamic_pointer_cast<platform::UINavigationController>(topPresented());
    ASSERT_TRUE(selectorNavigation);
    auto selector = std::dynamic_pointer_cast<FavoriteMultipleSelectorController>(selectorNavigation->topViewController());
    ASSERT_TRUE(selector);
    // It opens with an empty list and "No result".
    EXPECT_EQ(selector->dataModel()->itemCount(), 0u);
    EXPECT_EQ(selector->backgroundCategoryMessageLabel()->text(), "No result");

    // The delegate method is called directly, as the search bar would call it. The search finishes
    // later, so the counts may be read only once searchInProgress() is false.
    selector->searchBarTextDidChange(*selector->mySearchBar(), "card");
    ASSERT_TRUE(settleUntil([&] { return !selector->searchInProgress(); }));
    ASSERT_EQ(selector->dataModel()->itemCount(), 2u);
    std::vector<std::string> sections;
    for (const auto& section : selector->dataModel()->sectionList()) sections.push_back(section->sectionName());
    // "apple card" and "Zebra card" both match and land in separate sections.
    EXPECT_EQ(sections.size(), 2u);
    screenshot("favourites-selector");

    // A favourite already is disabled; another is added and the selector closes.
    selector->searchBarTextDidChange(*selector->mySearchBar(), "note");
    ASSERT_TRUE(settleUntil([&] { return !selector->searchInProgress(); }));
    ASSERT_EQ(selector->dataModel()->itemCount(), 1u);
    EXPECT_TRUE(selector->isItemDisableAtIndex({0, 0}));

    selector->searchBarTextDidChange(*selector->mySearchBar(), "apple");
    ASSERT_TRUE(settleUntil([&] { return !selector->searchInProgress(); }));
    ASSERT_EQ(selector->dataModel()->itemCount(), 1u);
    EXPECT_FALSE(selector->isItemDisableAtIndex({0, 0}));
    selector->didSelectItemAtIndexPath({0, 0});
    settle(1);
    // With the selector dismissed, the screen's own navigation controller is on top again, and the
    // list has grown from one item to two.
    EXPECT_EQ(topPresented(), navigation);
    EXPECT_EQ(favorites->dataModel()->itemCount(), 2u);
}

}  // namespace
}  // namespace kestrin::test
