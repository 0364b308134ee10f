/*
 * Shows a category list inside a navigation controller and checks three views of its state against
 * each other: the rows in its data model, the table's selected index paths and the current
 * category held by a shared manager. Input arrives as simulated taps, direct calls to the
 * controller or posted notifications, and settle gives delayed work time to finish before the
 * checks. Tests that switch shared state, such as the decoy flag or the local store's context, set
 * it before the list reads it and put it back afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/SectionCategoryDataSource.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewRowAction.h"
#include "store/StoreDataModel.h"
#include "store/Vault.h"
#include "tests/ui/browse/BrowseWindowFixture.h"
#include "ui/browse/CategoryListViewController.h"
#include "ui/common/AdvancedTableViewController.h"

namespace kestrin::test {

namespace {

using Path = platform::NSIndexPath;

// Counts the notifications that turn the touch screen off and on, so a test can tell whether a
// long operation took the screen and gave it back. The counters start at zero for each test
// because the test framework builds a new fixture object every time.
class CategoryListViewControllerTest : public BrowseWindowTest {
protected:
    void SetUp() override {
        BrowseWindowTest::SetUp();
        auto& center = platform::NSNotificationCenter::defaultCenter();
        observers.push_back(center.addObserverForName(kDisableTouchScreenNotification, nullptr,
                                                      [this](const platform::NSNotification&) { ++disabled; }));
        observers.push_back(center.addObserverForName(kEnableTouchScreenNotification, nullptr,
                                                      [this](const platform::NSNotification&) { ++enabled; }));
    }
    void TearDown() override {
        // The handlers capture this, so their tokens are dropped while the counters still exist,
        // and before the base class takes down its own state.
        observers.clear();
        list.reset();
        BrowseWindowTest::TearDown();
    }

    // Each call builds a new controller and replaces the old one, but leaves the shared category
    // manager alone. A test that wants the state right after an unlock must therefore reset the
    // manager as well.
    void showList() {
        list = std::make_shared<CategoryListViewController>();
        show(std::make_shared<platform::UINavigationController>(list));
    }
    // Gives "none" when there is no current category and "?" when there is one without an ID, so a
    // failed comparison shows which of the two happened.
    std::string currentID() {
        auto current = CurrentCategoryManager::sharedInstance()->category();
        return current ? current->catID().value_or("?") : "none";
    }
    // Reads the data model rather than the drawn cells. Section 0 holds the stored categories and
    // section 1 the smart views, in display order.
    std::vector<std::string> rowIDs(long section) {
        std::vector<std::string> ids;
        for (const auto& category : list->dataModel()->categoryICsForSectionIndex(section)) {
            ids.push_back(category->catID().value_or("?"));
        }
        return ids;
    }
    // Null both when nothing is presented and when the presented controller is of another kind, so
    // tests use it to prove that a question appeared as well as that none did.
    std::shared_ptr<platform::UIAlertController> alert() {
        return std::dynamic_pointer_cast<platform::UIAlertController>(list->navigationController()->presentedViewController());
    }

    std::shared_ptr<CategoryListViewController> list;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers;
    int disabled = 0;
    int enabled = 0;
};

TEST_F(CategoryListViewControllerTest, TheOpenSafesCategoriesComeFirstThenTheSmartViews) {
    struct Case {
        bool decoy;
        std::vector<std::string> categories;
    };
    // The second pass needs the state set anew: the flag picks which categories are listed, and
    // without the manager reset the category selected in the real pass would still be current in
    // the decoy pass.
    for (const auto& c : std::vector<Case>{{false, {"CAT-1", "D-A", "L-A"}}, {true, {"F-A"}}}) {
        SCOPED_TRACE(c.decoy ? "decoy" : "real");
        registry->setFakeSafeState(c.decoy);
        CurrentCategoryManager::resetSharedInstance();
        showList();
        ASSERT_EQ(list->tableView()->numberOfSections(), 2);
        EXPECT_EQ(rowIDs(0), c.categories);
        EXPECT_EQ(rowIDs(1), (std::vector<std::string>{"ALLCARDS"}));
        const std::string text = screenText();
        EXPECT_NE(text.find("Category " + c.categories.front()), std::string::npos) << text;
        // Compares positions in the screen text, so the last stored category has to be drawn ahead
        // of the first "All".
        EXPECT_LT(text.find("Category " + c.categories.back()), text.find("All")) << text;
        if (!c.decoy) {
            EXPECT_EQ(text.find("F-A"), std::string::npos) << "the decoy's categories stay hidden";
        }
        // Unlocked with no current category and none opened before: the first one's row.
        EXPECT_EQ(list->tableView()->indexPathsForSelectedRows(), (std::vector<Path>{{0, 0}}));
    }
    // The registry is put back to the real state once both passes are done.
    registry->setFakeSafeState(false);
}

TEST_F(CategoryListViewControllerTest, AtUnlockTheCategoryOpenedLastKeepsItsRow) {
    // "L-A" was opened in an earlier run: the list selects it again, and opens
    // nothing itself (the item container reopens it).
    showList();
    run("tap Category L-A");
    // Drops only the current category. The record that "L-A" was opened last survives, which is
    // why the notification below leads to row 2 while the current ID stays "none".
    CurrentCategoryManager::resetSharedInstance();
    platform::NSNotificationCenter::defaultCenter().postNotificationName("LockDoorWillOpen");
    EXPECT_EQ(list->tableView()->indexPathsForSelectedRows(), (std::vector<Path>{{0, 2}}));
    EXPECT_EQ(currentID(), "none");
    // A current category that the list does not hold (none selected after the
    // last deletion): the first category opens as if tapped.
    CurrentCategoryManager::sharedInstance()->setCategoryICInSectionIC(nullptr, nullptr);
    list->refreshData();
    EXPECT_EQ(currentID(), "CAT-1");
    EXPECT_EQ(list->tableView()->indexPathsForSelectedRows(), (std::vector<Path>{{0, 0}}));
}

TEST_F(CategoryListViewControllerTest, ALockedVaultOpensNothingAndTappingARowOpensIt) {
    // Must come before showList, because the list chooses its first row when it appears. Logged
    // in, it would select row 0.
    Vault::app()->authentication()->setIsLoggued(false);
    showList();
    EXPECT_EQ(currentID(), "none");
    EXPECT_TRUE(list->tableView()->indexPathsForSelectedRows().empty());
    // The same controller is kept across the login, so the taps below show that it needs no
    // rebuilding to open categories.
    Vault::app()->authentication()->setIsLoggued(true);
    run("tap Category L-A");
    EXPECT_EQ(currentID(), "L-A");
    EXPECT_EQ(list->tableView()->indexPathsForSelectedRows(), (std::vector<Path>{{0, 2}}));
    run("tap All");
    EXPECT_EQ(currentID(), "ALLCARDS");
}

TEST_F(CategoryListViewControllerTest, SmartViewRowsNeitherEditNorMoveNorSwipe) {
    showList();
    auto table = list->tableView();
    // This button is a toggle: the first press starts editing and the second, further down, ends
    // it.
    list->editButtonPressed();
    ASSERT_TRUE(table->isEditing());
    const Path smart{1, 0};
    const Path category{0, 1};
    EXPECT_FALSE(list->tableViewCanEditRowAtIndexPath(*table, smart));
    EXPECT_FALSE(list->tableViewCanMoveRowAtIndexPath(*table, smart));
    EXPECT_TRUE(list->tableViewEditActionsForRowAtIndexPath(*table, smart).empty());
    EXPECT_TRUE(list->tableViewCanEditRowAtIndexPath(*table, category));
    EXPECT_TRUE(list->tableViewCanMoveRowAtIndexPath(*table, category));
    // A row dragged onto the smart views goes back where it started.
    EXPECT_EQ(list->tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(*table, category, smart), category);
    // Within the category section the proposed path comes back unchanged, so row 1 may be dropped
    // on row 0.
    EXPECT_EQ(list->tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(*table, category, Path{0, 0}),
              (Path{0, 0}));
    // Editing: only Done on the left; the category rows show their detail button.
    EXPECT_EQ(list->navigationItem()->leftBarButtonItems(), (std::vector<std::shared_ptr<platform::UIBarButtonItem>>{list->doneButton()}));
    // The cell is held across the second press, so the change of alpha from 1 to 0 is seen on the
    // same cell without reloading it.
    auto cell = std::dynamic_pointer_cast<CategoryTableViewCell>(table->cellForRowAtIndexPath(category));
    ASSERT_TRUE(cell);
    EXPECT_DOUBLE_EQ(cell->detailButton()->alpha(), 1);
    list->editButtonPressed();
    EXPECT_DOUBLE_EQ(cell->detailButton()->alpha(), 0);
    EXPECT_EQ(list->navigationItem()->leftBarButtonItems(),
              (std::vector<std::shared_ptr<platform::UIBarButtonItem>>{list->editButton(), list->addButton()}));
}

TEST_F(CategoryListViewControllerTest, DeletingANonEmptyCategoryAsksFirstThenSelectsTheClosest) {
    showList();
    run("tap Category L-A");
    run("swipe left Category L-A");
    run("tap Delete");
    auto shown = alert();
    ASSERT_TRUE(shown) << screenText();
    EXPECT_EQ(shown->title(), "Warning");
    EXPECT_EQ(shown->message(), "Category L-A contains 5 cards.\nAre you sure you want to delete this category?");
    picture("category-delete-warning.png");
    // Cancelling must leave all three rows. It must also post no touch screen notification, since
    // the totals at the end allow one pair for the whole test.
    run("tap Cancel");
    EXPECT_EQ(rowIDs(0), (std::vector<std::string>{"CAT-1", "D-A", "L-A"}));

    run("swipe left Category L-A");
    run("tap Delete");
    // The first Delete is the swipe action on the row and this one is the button in the warning.
    run("tap Delete");
    // The removal waits for the controller's own delay, and the further half second covers the
    // work that follows it.
    settle(CategoryListViewController::kDeleteDelay);
    settle(0.5);
    EXPECT_EQ(rowIDs(0), (std::vector<std::string>{"CAT-1", "D-A"}));
    // "L-A" was at row 2, so once it is gone the closest remaining row is 1, which holds "D-A".
    EXPECT_EQ(currentID(), "D-A") << "the category above it";
    EXPECT_EQ(disabled, 1);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(screenText().find("Category L-A"), std::string::npos);
}

TEST_F(CategoryListViewControllerTest, AnEmptyCategoryGoesWithoutAQuestionAndTheLastOneLeavesNoCategorySelected) {
    registry->setFakeSafeState(true);
    // The decoy's only category loses its items first: it is then empty.
    const auto items = decoy->moc()->executeFetchRequest(platform::NSFetchRequest::fetchRequestWithEntityName("ITEM"));
    ASSERT_TRUE(items);
    for (const auto& item : *items) decoy->moc()->deleteObject(item);
    // Saved before the list is built, so the category already counts as empty when the list first
    // reads it.
    save(*decoy);
    showList();
    ASSERT_EQ(rowIDs(0), (std::vector<std::string>{"F-A"}));
    list->deleteActionWithWarningMessageAtIndexPath({0, 0});
    settle(0.5);
    EXPECT_FALSE(alert()) << "an empty category asks nothing";
    EXPECT_TRUE(rowIDs(0).empty());
    // With no category left the manager still returns an object, marked by its smart view type, so
    // this is different from the null that currentID reports as "none".
    EXPECT_EQ(CurrentCategoryManager::sharedInstance()->category()->smartViewType(),
              CategoryInteractionController::kNoCatSelected);
    registry->setFakeSafeState(false);
}

TEST_F(CategoryListViewControllerTest, AStoreThatRefusesTheDeletionKeepsTheCategoryAndSaysSo) {
    showList();
    // Makes "L-A" current, so the last checks can show that a failed deletion does not move the
    // selection.
    run("tap Category L-A");
    // The local store is reopened read-only: every save fails.
    platform::Value options = ContextObject::storeOptions();
    options.set(platform::NSReadOnlyPersistentStoreOption, platform::Value(true));
    auto coordinator = std::make_shared<platform::NSPersistentStoreCoordinator>(StoreDataModel::makeUserKestrin());
    ASSERT_TRUE(coordinator->addPersistentStoreWithType(platform::NSSQLiteStoreType, "", local()->dataBasePath(), options));
    auto readOnly =
        std::make_shared<platform::NSManagedObjectContext>(platform::NSManagedObjectContextConcurrencyType::MainQueue);
    readOnly->setPersistentStoreCoordinator(coordinator);
    auto writable = local()->moc();
    local()->setMoc(readOnly);
    // Makes the list read its rows again through the read-only context before one of them is
    // removed.
    list->refreshData();

    // Goes straight to the removal inside the waiting indicator, passing over the question that a
    // category with cards would otherwise raise.
    list->executeWithWaitingIndicatorAtIndex([this](bool) { list->removeCategoryAtIndex({0, 2}); }, {0, 2});
    settle(CategoryListViewController::kDeleteDelay);
    settle(0.5);
    // Restored before the assertion, because a failed ASSERT leaves the test at once and would
    // skip this line.
    local()->setMoc(writable);
    auto shown = alert();
    ASSERT_TRUE(shown) << screenText();
    EXPECT_EQ(shown->message(), CategoryListViewController::kDeleteFailedMessage);
    picture("category-delete-failed.png");
    // Reads again through the writable context, so the three rows prove that the deletion never
    // reached the store.
    list->refreshData();
    EXPECT_EQ(rowIDs(0), (std::vector<std::string>{"CAT-1", "D-A", "L-A"}));
    EXPECT_EQ(currentID(), "L-A") << "nothing changed";
    EXPECT_EQ(disabled, enabled) << "the touch screen is given back";
}

TEST_F(CategoryListViewControllerTest, MovingACategoryHoldsTheTouchScreenUntilTheStoreHasTheNewOrder) {
    showList();
    list->tableViewMoveRowAtIndexPathToIndexPath(*list->tableView(), {0, 0}, {0, 1});
    // The screen is held before the move call returns, while its release arrives only after settle
    // has let the pending work run.
    EXPECT_EQ(disabled, 1);
    EXPECT_EQ(enabled, 0);
    settle(0.5);
    EXPECT_EQ(enabled, 1);
    // "CAT-1" went from row 0 to row 1, which pushes "D-A" up to row 0 and leaves "L-A" in place.
    EXPECT_EQ(rowIDs(0), (std::vector<std::string>{"D-A", "CAT-1", "L-A"}));
    EXPECT_FALSE(alert());
}

TEST_F(CategoryListViewControllerTest, CreateAndEditAreAskedOfTheEditorThatIsNotThereYet) {
    showList();
    // Taken before the edit call so the last check can show that the call itself made "L-A"
    // current.
    const auto before = currentID();
    list->addButtonPressed();
    list->editCategoryAtIndexPath(Path{0, 2}, platform::UISender{});
    settle(0.5);
    EXPECT_FALSE(list->navigationController()->presentedViewController()) << "nothing opens";
    EXPECT_EQ(currentID(), "L-A") << "editing a row opens its category";
    EXPECT_NE(before, "L-A");
}

TEST_F(CategoryListViewControllerTest, TheListIsPicturedOnAPhoneAndATablet) {
    showList();
    picture("category-list-phone.png");
    // The phone's window and list are released before the device changes, so the tablet pass
    // starts with new ones.
    window.reset();
    list.reset();
    useTablet();
    CurrentCategoryManager::resetSharedInstance();
    showList();
    // The tablet lists three smart views where the phone lists "ALLCARDS" alone.
    EXPECT_EQ(rowIDs(1), (std::vector<std::string>{"FAVORITECAT", "ALLCARDS", "ALLCAT"}));
    EXPECT_EQ(list->navigationItem()->rightBarButtonItem(), list->addButton());
    picture("category-list-tablet.png");
}

}  // namespace

}  // namespace kestrin::test
