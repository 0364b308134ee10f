/*
 * Checks the rows of the item list: what they show in each display mode, when they may be dragged
 * or selected, how they lay out their buttons, and how they follow an item's sync status. Most
 * tests store an item, set the display mode, show a container and then ask the list controller for
 * a cell as a table would. The mode has to be set first, or be handed to a container already on
 * screen. The layout test instead builds cells alone and sizes them by hand, so it needs neither a
 * store nor a list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "auth/DoubleProtectedAuthenticationManager.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/graphics/NSString+UIStringDrawing.h"
#include "ui/browse/MultipleItemViewController.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/ui/browse/BrowseScreenFixture.h"
#include "ui/browse/DisplayModeFactory.h"
#include "ui/browse/ItemListViewCell.h"
#include "ui/browse/ItemListViewController.h"

namespace kestrin::test {
namespace {

class ItemListViewControllerTest : public BrowseScreenTest {
protected:
    // The list of the test category shown in the mode.
    std::shared_ptr<ItemListViewController> showList(const DisplayModeFactory::Mode& mode) {
        // Set before the container is shown, so that it starts out in this mode. Null is returned
        // if the container then shows something other than an item list.
        DisplayModeFactory::setCurrentDisplayMode(*mode);
        auto container = showContainer(categoryIC());
        return std::dynamic_pointer_cast<ItemListViewController>(container->currentDetailViewController());
    }
    // Asks the controller rather than the table for the cell, so the row is the one the controller
    // fills for that path at the moment of the call. With a single stored item this is that item's
    // row in a grouped mode too.
    static std::shared_ptr<ItemListViewCell> firstRow(ItemListViewController& list) {
        return std::dynamic_pointer_cast<ItemListViewCell>(list.tableViewCellForRowAtIndexPath(*list.tableView(), {0, 0}));
    }
};

TEST_F(ItemListViewControllerTest, RowContentFollowsTheDisplayMode) {
    auto item = addLogin({"Bank", "ann", "Tr0ub4dor&3xyz!", "https://bank.example.org"});
    ASSERT_TRUE(item);
    // The second line a mode is expected to show, and whether its rows carry the web-login
    // controls. The date and size are taken from the item itself, because they depend on when and
    // how it was stored.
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
    // Each round builds a new list over the same single item, so the first row is "Bank"
    // throughout and only the mode differs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode->uniqueID());
        auto list = showList(c.mode);
        ASSERT_TRUE(list);
        auto cell = firstRow(*list);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->c_textLabel()->text(), "Bank");
        EXPECT_EQ(cell->c_detailTextLabel()->text(), c.detail);
        EXPECT_EQ(cell->isURLPasswordFeatureEnabled(), c.urlControls);
        // A mode with the controls gives its rows room for them.
        EXPECT_EQ(list->tableViewHeightForRowAtIndexPath(*list->tableView(), {0, 0}),
                  c.urlControls ? ItemListViewCell::kTallHeight : ItemListViewCell::kHeight);
        // The login and the strength gauge are looked at only where the mode enables the controls:
        // the user-order and alphabetical lists here.
        if (c.urlControls) {
            EXPECT_EQ(cell->c_loginLabel()->text(), "ann");
            EXPECT_FALSE(cell->c_passwordStrengh()->isHidden());
        }
        screenshot("list-" + c.mode->englishTitle().substr(0, 4));
    }
}

TEST_F(ItemListViewControllerTest, RevealShowsTheSecuredSecondLine) {
    addLogin({"Bank", "ann", "Tr0ub4dor&3xyz!"});
    // This mode is chosen because it masks its second line; in the test above the same password
    // shows there as the masked text.
    DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::passwordStrenghList(true));
    auto container = showContainer(categoryIC());
    auto list = std::dynamic_pointer_cast<ItemListViewController>(container->currentDetailViewController());
    ASSERT_TRUE(list);
    list->revealSecondaryInformation({0, 0});
    // The cell is fetched after the reveal, so its text is what the controller now supplies for
    // the path and not what an earlier cell still held.
    auto cell = std::dynamic_pointer_cast<ItemListViewCell>(
        list->tableViewCellForRowAtIndexPath(*list->tableView(), {0, 0}));
    EXPECT_EQ(cell->c_detailTextLabel()->text(), "Tr0ub4dor&3xyz!");
}

TEST_F(ItemListViewControllerTest, RowsCannotBeDraggedInTheSearchViewOrAnUnorderedMode) {
    addLogins({{"One"}, {"Two"}});
    // Dragging sets the user's own order, so this is the mode in which a row may move. The
    // alphabetical order below is computed from the titles, and a move would have nothing to
    // change.
    DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::userOrderList(true));
    auto container = showContainer(categoryIC());
    auto list = std::dynamic_pointer_cast<ItemListViewController>(container->currentDetailViewController());
    EXPECT_TRUE(list->tableViewCanMoveRowAtIndexPath(*list->tableView(), {0, 0}));
    DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::alphabeticalList(true));
    // The container is already on screen, so it is handed the new mode explicitly. The same list
    // object is asked again, which shows that the answer follows the mode and is not fixed when
    // the list is made.
    container->setCurrentDisplayMode(DisplayModeFactory::currentDisplayMode());
    EXPECT_FALSE(list->tableViewCanMoveRowAtIndexPath(*list->tableView(), {0, 0}));
}

TEST_F(ItemListViewControllerTest, InSelectionModeATapChecksAndUnchecksItsRow) {
    addLogins({{"One"}, {"Two"}});
    DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::userOrderList(true));
    auto container = showContainer(categoryIC());
    container->selectButtonPressed({});
    // Lets the presentation finish; until then the copy looked for below may not be on top yet.
    settle(1);
    // On a phone a copy of the container in selection mode comes over it.
    auto editing = container;
    // Both casts must succeed for the copy to be used. Otherwise the container itself is taken to
    // be the one in selection mode, and the ASSERT below confirms it.
    if (auto shown = std::dynamic_pointer_cast<platform::UINavigationController>(topPresented())) {
        if (auto copy = std::dynamic_pointer_cast<MultipleItemViewController>(shown->topViewController())) editing = copy;
    }
    ASSERT_TRUE(editing->isEditing());
    // Sorted, so that the checks depend on which rows are selected and not on the order of the
    // taps: tapping Two and then One still compares as One, Two.
    const auto selectedTitles = [&] {
        std::vector<std::string> titles;
        for (const auto& item : editing->selectedItems()) titles.push_back(item->title().value_or(""));
        std::sort(titles.begin(), titles.end());
        return titles;
    };
    run("tap Two");
    EXPECT_EQ(selectedTitles(), std::vector<std::string>{"Two"});
    run("tap One");
    EXPECT_EQ(selectedTitles(), (std::vector<std::string>{"One", "Two"}));
    screenshot("list-selection");
    // A second tap on a selected row takes it out again and leaves the other selection alone.
    run("tap Two");
    EXPECT_EQ(selectedTitles(), std::vector<std::string>{"One"});
}

// A web-login row names its buttons after what they act on, shows a login
// whole where the row has room for it, and lays nothing over anything else,
// from the narrowest phone to a tablet: the login and the strength have a
// line each.
TEST_F(ItemListViewControllerTest, AWebLoginRowNamesItsButtonsAndLaysNothingOverAnythingElse) {
    // One row to lay out. An empty login hides the login button, and a false strength hides the
    // strength label, gauge and button together.
    struct Case {
        double width;
        std::string login;
        bool strength;
    };
    const std::string longLogin = "a.rather.long.login.of.the.user@mail.example.com";
    // The widths reach from 300 to 704 points. At 300 only the bounds, the overlaps and the button
    // titles are checked, as the rule for whole logins starts at 320.
    const Case cases[] = {{320, "ann.bird", true},  {375, "ann.bird", true}, {320, longLogin, true},
                          {300, longLogin, true},   {704, "ann.bird", true}, {320, "ann.bird", false},
                          {320, "", true},          {320, "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " '" + c.login + "' strength " + std::to_string(c.strength));
        // No controller fills this cell, so the test sets the texts and hides the unused controls
        // itself, and a hidden view must not be counted as an overlap later.
        auto cell = ItemListViewCell::cellWithIdentifier("row", true);
        cell->enableURLPasswordFeature(true);
        cell->showAccesoryAction(true);
        cell->c_textLabel()->setText(std::string("Mail"));
        cell->c_detailTextLabel()->setText(std::string("https://mail.example.com"));
        cell->c_loginLabel()->setText(c.login);
        cell->c_loginButton()->setHidden(c.login.empty());
        cell->c_passwordLabel()->setText(std::string("Very strong"));
        // The list names the base type because a label, a progress view and a button have no
        // common type that could be deduced.
        for (auto view : std::initializer_list<std::shared_ptr<platform::UIView>>{
                 cell->c_passwordLabel(), cell->c_passwordStrengh(), cell->c_passwordButton()})
            view->setHidden(!c.strength);
        const double height = ItemListViewCell::kTallHeight;
        // The cell stands in no table, so nothing sizes it or triggers a layout pass. The cell and
        // its content view get the same frame, and the layout is then run directly; reading frames
        // before that would give stale positions.
        cell->setFrame(platform::CGRectMake(0, 0, c.width, height));
        cell->contentView()->setFrame(platform::CGRectMake(0, 0, c.width, height));
        cell->layoutSubviews();

        const std::vector<std::pair<std::string, std::shared_ptr<platform::UIButton>>> buttons{
            {"URL", cell->c_urlButton()},
            {"Login", cell->c_loginButton()},
            {"Password", cell->c_passwordButton()},
            {"Open", cell->c_accessoryButton()}};
        // These frames are compared below without any conversion, which is meaningful only while
        // the views share one parent. A view added here has to be placed in the same coordinates.
        std::vector<std::pair<std::string, std::shared_ptr<platform::UIView>>> shown{
            {"title", cell->c_textLabel()},      {"url", cell->c_detailTextLabel()},
            {"login", cell->c_loginLabel()},     {"strength", cell->c_passwordLabel()},
            {"bar", cell->c_passwordStrengh()}, {"card", cell->c_cardView()}};
        // The title is checked for hidden buttons as well; the width and the overlaps matter only
        // for those that show.
        for (const auto& [name, button] : buttons) {
            EXPECT_EQ(button->currentTitle(), name);
            if (button->isHidden()) continue;
            // The title shows whole.
            EXPECT_GE(button->frame().size.width, std::floor(button->intrinsicContentSize().width)) << name;
            shown.emplace_back(name, button);
        }
        // Buttons that are hidden were never added, so this removes the hidden labels and gauges.
        // The card view stays in the comparison whenever it is shown.
        std::erase_if(shown, [](const auto& view) { return view.second->isHidden(); });
        for (size_t i = 0; i < shown.size(); ++i) {
            const auto frame = shown[i].second->frame();
            EXPECT_GE(platform::CGRectGetMinX(frame), 0) << shown[i].first;
            EXPECT_LE(platform::CGRectGetMaxX(frame), c.width) << shown[i].first;
            EXPECT_LE(platform::CGRectGetMaxY(frame), height) << shown[i].first;
            // Starting at i + 1 compares each pair once and keeps a view from being tested against
            // itself.
            for (size_t j = i + 1; j < shown.size(); ++j) {
                EXPECT_FALSE(platform::CGRectIntersectsRect(frame, shown[j].second->frame()))
                    << shown[i].first << " runs into " << shown[j].first;
            }
        }
        // A login that fits beside its button is shown whole, on the narrowest phone too.
        const double needed = platform::UIStringDrawing::sizeWithFont(c.login, cell->c_loginLabel()->font()).width;
        // The length limit lets "ann.bird" with its 8 characters through and leaves out the
        // 48-character login, which may be cut short. An empty login passes too, but asks for no
        // real width.
        if (c.login.size() < 10 && c.width >= 320) {
            // Rounding down allows for a frame set to whole points: a text that needs 51.6 points
            // is accepted at 51.
            EXPECT_GE(cell->c_loginLabel()->frame().size.width, std::floor(needed));
        }
    }
}

TEST_F(ItemListViewControllerTest, ARowShowsItsItemsSyncBadgeAndRedrawsItWhenTheStatusChanges) {
    auto item = addLogin({"Bank", "ann"});
    ASSERT_TRUE(item);
    // The row shows no badge for 100 and shows one for 32, as the expectations below state.
    uint32_t status = 100;
    // The source reads the variable by reference, so a later assignment changes what it reports at
    // once, while the row hears nothing until the notification is posted.
    ItemInterationController::setDropboxStatusSource([&status](ItemInterationController&) { return status; });
    local()->setIsConnectedToRemoteServer(true);
    auto list = showList(DisplayModeFactory::userOrderList(true));
    ASSERT_TRUE(list);
    // This one cell object is kept for the whole test. The badge therefore has to change on a row
    // that already exists, not on one newly asked for.
    auto cell = firstRow(*list);
    ASSERT_TRUE(cell);
    // Lays the cell out first, since the title's frame takes account of the badge only when the
    // layout runs.
    const auto fullTitleWidth = [&] {
        cell->layoutSubviews();
        return cell->c_textLabel()->frame().size.width;
    };
    const double untouched = fullTitleWidth();
    EXPECT_TRUE(cell->c_syncBadgeLabel()->isHidden());

    // The status changes; the row redraws its badge when the item is named.
    const auto announce = [](const std::string& itemID) {
        // The item is named under "itemID" in the notification's info; the row compares that with
        // the item it follows.
        platform::Value info;
        info.set("itemID", platform::Value(itemID));
        platform::NSNotificationCenter::defaultCenter().postNotificationName("StatusItemChanged", nullptr, info);
    };
    // The source already reports 32 here, but the first announcement names a different item, so a
    // row that redrew on any announcement would wrongly show its badge.
    status = 32;
    announce("another item");
    EXPECT_TRUE(cell->c_syncBadgeLabel()->isHidden());
    announce(*item->itemID());
    EXPECT_FALSE(cell->c_syncBadgeLabel()->isHidden());
    // The expected text comes from the same function for the status, so the test does not depend
    // on the symbol itself.
    EXPECT_EQ(cell->c_syncBadgeLabel()->text(), ItemInterationController::iCloudStatusIconStringWithStatus(32));
    // The title makes room for the badge, which ends its line without overlap.
    EXPECT_LT(fullTitleWidth(), untouched);
    EXPECT_LE(platform::CGRectGetMaxX(cell->c_textLabel()->frame()),
              platform::CGRectGetMinX(cell->c_syncBadgeLabel()->frame()));
    list->tableView()->reloadData();
    screenshot("list-sync-badge");

    // Back to the first status: the badge goes and the title regains exactly the width it had
    // before.
    status = 100;
    announce(*item->itemID());
    EXPECT_TRUE(cell->c_syncBadgeLabel()->isHidden());
    EXPECT_EQ(fullTitleWidth(), untouched);

    // A row shown for no item forgets the one it followed.
    status = 40;
    // The item is announced again after the row has let go of it, with a status other than 100. A
    // row still following the item would look the status up once more.
    cell->followSyncStatusOfItem(nullptr);
    announce(*item->itemID());
    EXPECT_TRUE(cell->c_syncBadgeLabel()->isHidden());
    // Takes back the connection set on the store at the start of the test.
    local()->setIsConnectedToRemoteServer(false);
}

}  // namespace
}  // namespace kestrin::test
