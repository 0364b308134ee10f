/*
 * Drives the selection mode of the browse screen: choosing rows, then deleting, moving, copying or
 * marking them as favourites. The fixture stores Apple, Avocado and Banana plus an empty second
 * category, and pretends to be a tablet so that the container itself goes into editing. A typical
 * test presses Select, checks rows by section and row, opens the action sheet and taps a button by
 * its title. Where a category picker follows, the test finds the destination row by identifier and
 * selects it. Settling between these steps matters, because each one looks at what the step before
 * has presented.
 */
#include <cerrno>

#include <gtest/gtest.h>

#include "items/CategoryInteractionController.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationItem.h"
#include "tests/ui/browse/BrowseScreenFixture.h"
#include "ui/browse/DisplayModeFactory.h"
#include "ui/edit/CategoryPickerTableViewController.h"

namespace kestrin::test {
namespace {

class MultipleItemViewControllerSelectionTest : public BrowseScreenTest {
protected:
    void SetUp() override {
        BrowseScreenTest::SetUp();
        DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::alphabeticalList(true));
        // Titles give the index paths used below: Apple is {0, 0}, Avocado {0, 1} and Banana, in
        // the second section, {1, 0}.
        items = addLogins({{"Apple"}, {"Avocado"}, {"Banana"}});
        addCategory(*local(), "CAT-2", 2.0);
        save(*local());
        // Done in SetUp so that the tablet profile is in place before a test makes its container.
        useTabletSelection();
    }
    // Selection mode in place, as on a tablet: the container itself is edited.
    void useTabletSelection() {
        platform::DeviceProfile profile;
        profile.idiom = platform::DeviceProfile::Idiom::Pad;
        profile.screenWidth = 768;
        profile.screenHeight = 1024;
        platform::DeviceProfile::setCurrent(profile);
    }
    // Titles come in the order of the sheet, so comparing the result checks order as well as
    // presence. An action without a title counts as an empty string.
    static std::vector<std::string> actionTitles(const platform::UIAlertController& sheet) {
        std::vector<std::string> titles;
        for (const auto& action : sheet.actions()) titles.push_back(action->title().value_or(""));
        return titles;
    }
    // Gives null when what is on top is not an alert, for instance the navigation controller or a
    // picker, so callers assert on it first.
    std::shared_ptr<platform::UIAlertController> presentedAlert() const {
        return std::dynamic_pointer_cast<platform::UIAlertController>(topPresented());
    }
    // Acts out a tap on the first button with this title. The assertions inside end this helper
    // but not the calling test, which goes on to its next line.
    void tapAlertButton(const std::string& title) {
        auto alert = presentedAlert();
        ASSERT_TRUE(alert);
        for (const auto& action : alert->actions()) {
            if (action->title() == title) {
                // The alert goes away before the handler runs, because a handler may present
                // something itself, as Move does with the picker. The local pointer keeps the
                // alert alive meanwhile.
                alert->dismissViewControllerAnimated(false);
                settle();
                if (action->handler()) action->handler()(*action);
                settle(1);
                return;
            }
        }
        FAIL() << "no button " << title;
    }

    std::vector<std::shared_ptr<ItemInterationController>> items;
};

TEST_F(MultipleItemViewControllerSelectionTest, SelectAllSkipsItemsWhoseKeyIsMissing) {
    // Banana now names a device that has no key here, so selecting all is expected to take Apple
    // and Avocado and leave it out.
    items[2]->setDeviceID(std::string("device-without-key"));
    ASSERT_TRUE(items[2]->commitChangesWithChangeNotification(false));
    auto container = showContainer(categoryIC());
    container->selectButtonPressed({});
    ASSERT_TRUE(container->isEditing());
    container->selectAllItem();
    EXPECT_EQ(container->selectedItems().size(), 2u);
    auto toggle = container->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(toggle);
    // With two of the three rows selected the button still offers to select all.
    EXPECT_EQ(toggle->title(), "Select All");
    container->selectNoneItem();
    EXPECT_TRUE(container->selectedItems().empty());
    EXPECT_EQ(MultipleItemViewController::titleBarActionWithNItemSelected(0), "Select Items");
    EXPECT_EQ(MultipleItemViewController::titleBarActionWithNItemSelected(1), "1 item selected");
    EXPECT_EQ(MultipleItemViewController::titleBarActionWithNItemSelected(2), "2 items selected");
}

TEST_F(MultipleItemViewControllerSelectionTest, DeletingAWholeSectionRemovesIt) {
    auto container = showContainer(categoryIC());
    container->selectButtonPressed({});
    // Apple and Avocado are the whole of section A, so deleting them must take the section away
    // too and leave B, with Banana, as the one section.
    container->setCheckedAtIndexPath(true, {0, 0});
    container->setCheckedAtIndexPath(true, {0, 1});
    screenshot("selection-mode");
    container->deleteItemPressed();
    settle(1);
    tapAlertButton("Delete");
    EXPECT_FALSE(container->isEditing());
    ASSERT_EQ(container->dataModel()->sectionCount(), 1u);
    EXPECT_EQ(container->dataModel()->sectionAtIndex(0)->sectionName(), "B");
    EXPECT_EQ(categoryIC()->itemICInCategory().size(), 1u);
}

TEST_F(MultipleItemViewControllerSelectionTest, AStoreFailureIsReportedNotCelebrated) {
    auto container = showContainer(categoryIC());
    container->selectButtonPressed({});
    container->setCheckedAtIndexPath(true, {1, 0});
    // The disk is full when the item's information is written.
    platform::NSFileManager::setFaultBeforeRename(
        [](const std::filesystem::path& target) { return target.filename() == "item-info.plist" ? ENOSPC : 0; });
    container->changeFavorite(true);
    settle(1);
    // Cleared before the assertions, since a fatal one would leave the test with the fault still
    // installed.
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    const auto reports = ErrorManagement::recordedReports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().context, "save DB");
    // The screen stays in selection mode after the failure instead of leaving it as a finished
    // action would.
    EXPECT_TRUE(container->isEditing());
}

TEST_F(MultipleItemViewControllerSelectionTest, MovingEndsInTheDestinationCategory) {
    auto container = showContainer(categoryIC());
    container->selectButtonPressed({});
    // Apple and Banana are taken from different sections, leaving Avocado as the single item in
    // the source category at the end.
    container->setCheckedAtIndexPath(true, {0, 0});
    container->setCheckedAtIndexPath(true, {1, 0});
    container->actionOtherPressed({});
    settle(1);
    auto sheet = presentedAlert();
    ASSERT_TRUE(sheet);
    screenshot("selection-action-sheet");
    // Neither selected item is a favourite, so adding is offered and removing is not.
    EXPECT_EQ(actionTitles(*sheet),
              (std::vector<std::string>{"Cancel", "Move", "Copy", "Add to Favorites"}));
    tapAlertButton("Move");
    auto pickerNavigation = std::dynamic_pointer_cast<platform::UINavigationController>(topPresented());
    ASSERT_TRUE(pickerNavigation);
    auto picker = std::dynamic_pointer_cast<CategoryPickerTableViewController>(pickerNavigation->topViewController());
    ASSERT_TRUE(picker);
    picker->view();
    // Looked up by identifier, so the test does not depend on how the picker sorts. The -1
    // survives when the category is not listed and is caught before it is used as a row.
    long row = -1;
    for (size_t i = 0; i < picker->categories().size(); ++i) {
        if (picker->categories()[i]->catID() == "CAT-2") row = long(i);
    }
    ASSERT_GE(row, 0);
    picker->tableViewDidSelectRowAtIndexPath(*picker->tableView(), {0, row});
    settle(2);
    // The container follows the moved items: it now shows the destination with both of them,
    // outside selection mode.
    EXPECT_EQ(container->catIc()->catID(), "CAT-2");
    EXPECT_EQ(container->dataModel()->itemCount(), 2u);
    EXPECT_FALSE(container->isEditing());
    EXPECT_EQ(categoryIC()->itemICInCategory().size(), 1u);
}

TEST_F(MultipleItemViewControllerSelectionTest, MixedSelectionOffersBothFavouriteActionsAndSmartViewsNoMove) {
    items[0]->setFavorite(true);
    ASSERT_TRUE(items[0]->commitChangesWithChangeNotification(false));
    auto favorites = showContainer(nullptr, MultipleItemViewController::kSmartViewFavorites);
    favorites->selectButtonPressed({});
    // Avocado is not a favourite and so has no row to check in this view. Setting the selection
    // directly gives the mix of one favourite and one other item.
    favorites->setSelectedItems({items[0], items[1]});
    favorites->actionOtherPressed({});
    settle(1);
    auto sheet = presentedAlert();
    ASSERT_TRUE(sheet);
    // The mix brings up both favourite actions. Move is absent because a smart view is not a
    // category that items could be taken out of.
    EXPECT_EQ(actionTitles(*sheet), (std::vector<std::string>{"Cancel", "Copy", "Add to Favorites",
                                                              "Remove from Favorites"}));
    // Copying from a smart view stays on it.
    tapAlertButton("Copy");
    auto pickerNavigation = std::dynamic_pointer_cast<platform::UINavigationController>(topPresented());
    ASSERT_TRUE(pickerNavigation);
    auto picker = std::dynamic_pointer_cast<CategoryPickerTableViewController>(pickerNavigation->topViewController());
    ASSERT_TRUE(picker);
    picker->view();
    long row = -1;
    for (size_t i = 0; i < picker->categories().size(); ++i) {
        if (picker->categories()[i]->catID() == "CAT-2") row = long(i);
    }
    ASSERT_GE(row, 0);
    picker->tableViewDidSelectRowAtIndexPath(*picker->tableView(), {0, row});
    settle(2);
    EXPECT_EQ(favorites->catIc()->smartViewType(), MultipleItemViewController::kSmartViewFavorites);
    // Copying leaves the originals alone: two copies arrive in the second category and the first
    // still counts three.
    EXPECT_EQ(categoryIC("CAT-2")->itemICInCategory().size(), 2u);
    EXPECT_EQ(categoryIC()->itemICInCategory().size(), 3u);
}

TEST_F(MultipleItemViewControllerSelectionTest, MovingIntoTheSameCategoryClosesThePickerAndKeepsTheItems) {
    auto container = showContainer(categoryIC());
    container->selectButtonPressed({});
    container->setCheckedAtIndexPath(true, {0, 0});
    container->actionOtherPressed({});
    settle(1);
    tapAlertButton("Move");
    auto pickerNavigation = std::dynamic_pointer_cast<platform::UINavigationController>(topPresented());
    ASSERT_TRUE(pickerNavigation);
    auto picker = std::dynamic_pointer_cast<CategoryPickerTableViewController>(pickerNavigation->topViewController());
    ASSERT_TRUE(picker);
    long row = -1;
    for (size_t i = 0; i < picker->categories().size(); ++i) {
        if (picker->categories()[i]->catID() == kCategoryID) row = long(i);
    }
    ASSERT_GE(row, 0);
    picker->tableViewDidSelectRowAtIndexPath(*picker->tableView(), {0, row});
    settle(2);
    // The picker must close even though there is nothing to move; the container stays on its
    // category.
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(container->catIc()->catID(), kCategoryID);
    const auto left = categoryIC()->itemICInCategory();
    ASSERT_EQ(left.size(), 3u);
    // The count alone could hide a replaced item, so the selected one is also looked for by its
    // identifier.
    EXPECT_TRUE(std::any_of(left.begin(), left.end(), [&](const auto& item) { return item->itemID() == items[0]->itemID(); }));
}

}  // namespace
}  // namespace kestrin::test
