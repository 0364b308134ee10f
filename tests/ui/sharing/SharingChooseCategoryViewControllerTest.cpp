/*
 * Tries the screen where the user picks the category for a received share, using a vault with real
 * categories and a fake receiver that only records the request. One test compares each row with
 * its category, and the other selects a row and follows the choice to the receiver, the closing of
 * the flow and the notifications. Both rely on a row having the same position as its category in
 * section 0 of the data source.
 */
#include <gtest/gtest.h>

#include "items/SectionCategoryDataSource.h"
#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "store/CATEGORY.h"
#include "tests/ui/browse/BrowseWindowBase.h"
#include "tests/ui/cards/ItemImagesFixture.h"
#include "tests/ui/sharing/FakeSharingReceiver.h"
#include "ui/sharing/SharingChooseCategoryViewController.h"
#include "ui/sharing/SharingSendSteps.h"

namespace kestrin::test {
namespace {

// The chooser over the vault's categories, the last screen of the receiving
// flow presented over a door.
class SharingChooseCategoryViewControllerTest : public BrowseWindowBase<ItemImagesTest> {
protected:
    void SetUp() override {
        BrowseWindowBase::SetUp();
        // A second category, so there is a row other than the first to choose. It is saved before
        // the chooser and its data source are made.
        addCategory(*local(), "CAT-2", 2.0);
        save(*local());
        for (const auto& title : {"Bank", "Shop"}) committedLogin(title, "ann", "", "", "");
        door = std::make_shared<platform::UIViewController>();
        show(door);
        chooser = std::make_shared<SharingChooseCategoryViewController>(
            receiver, SectionCategoryDataSource::SectionCategoryDataSourceWithNoSmartViews(
                CurrentCategoryManager::sharedInstance()));
        // Since the flow is presented over the door, a door that presents nothing later means the
        // whole flow has closed.
        door->presentViewController(std::make_shared<platform::UINavigationController>(chooser), false);
        settle();
    }
    void TearDown() override {
        // The screens are let go before the base fixture takes down what it set up.
        chooser.reset();
        door.reset();
        BrowseWindowBase::TearDown();
    }

    std::shared_ptr<FakeSharingReceiver> receiver = std::make_shared<FakeSharingReceiver>();
    std::shared_ptr<platform::UIViewController> door;
    std::shared_ptr<SharingChooseCategoryViewController> chooser;
};

TEST_F(SharingChooseCategoryViewControllerTest, ListsTheFirstSectionsCategoriesWithTheirCounts) {
    auto& table = *chooser->tableView();
    const auto categories = chooser->dataSource()->categoryICsForSectionIndex(0);
    ASSERT_EQ(table.numberOfSections(), 1);
    ASSERT_EQ(table.numberOfRowsInSection(0), static_cast<long>(categories.size()));
    ASSERT_GE(categories.size(), 2u);
    for (long row = 0; row < static_cast<long>(categories.size()); ++row) {
        // Cells are asked for directly, so rows outside the visible part of the table are compared
        // too.
        auto cell = chooser->tableViewCellForRowAtIndexPath(table, {0, row});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->reuseIdentifier(), std::optional<std::string>("cell"));
        EXPECT_EQ(cell->textLabel()->text(), categories[row]->localizedName());
        EXPECT_EQ(cell->detailTextLabel()->text(), std::optional<std::string>(std::to_string(categories[row]->itemCount())));
    }
    // The first category holds the two logins made in SetUp. The fixed number keeps the count from
    // being checked only against the data source itself.
    EXPECT_EQ(chooser->tableViewCellForRowAtIndexPath(table, {0, 0})->detailTextLabel()->text(),
              std::optional<std::string>("2"));
    const auto folder = screenshotsFolder() / "ui-sharing";
    std::filesystem::create_directories(folder);
    std::string error;
    EXPECT_TRUE(presenter.writeScreenshot((folder / "sharing-choose-category.png").string(), &error)) << error;
}

TEST_F(SharingChooseCategoryViewControllerTest, ChoosingACategoryImportsIntoItAndClosesTheFlow) {
    std::vector<std::string> posted;
    auto& center = platform::NSNotificationCenter::defaultCenter();
    // Both observers write to one list, which makes the order of the two notifications visible.
    auto refresh = center.addObserverForName(kRefreshDBNotification, nullptr,
                                             [&](const platform::NSNotification& note) {
                                                 // Only a refresh sent by this chooser is noted, so
                                                 // one from another sender cannot disturb the
                                                 // expected list.
                                                 if (note.object == chooser.get()) posted.push_back(note.name);
                                             });
    auto end = center.addObserverForName(SharingSendSteps::kEndItemSharing, nullptr,
                                         [&](const platform::NSNotification& note) { posted.push_back(note.name); });
    // Row 1 is the second category, so a chooser that took the first one whatever the row would
    // fail.
    chooser->tableViewDidSelectRowAtIndexPath(*chooser->tableView(), {0, 1});
    settle(1);
    ASSERT_EQ(receiver->movedInto.size(), 1u);
    // Compared by catID, so the check holds even if the data source hands out another controller
    // for the same category.
    EXPECT_EQ(receiver->movedInto.front()->catID(), chooser->dataSource()->categoryICsForSectionIndex(0)[1]->catID());
    EXPECT_FALSE(door->presentedViewController());
    // The end of the sharing has to be announced before the refresh.
    EXPECT_EQ(posted, (std::vector<std::string>{"endItemSharing", "REFRESH_DB"}));
}

}  // namespace
}  // namespace kestrin::test
