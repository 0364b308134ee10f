/*
 * Runs the card grid inside its container, in a window and on real category items. showGrid() sets
 * the display preferences, builds the container from the storyboard and takes the grid from it, so
 * the tests reach the grid the way the app does. They cover titles and favourite marks, the
 * conditions for reordering, the storing of a moved item, the holding of background work while
 * scrolling, and masked titles. The low priority queue, the status manager, the user defaults and
 * the display mode are shared by the whole process, so one test's state can reach the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "items/CategoryInteractionController.h"
#include "items/ItemStatusManager.h"
#include "platform/dispatch/NSOperationQueue.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/browse/BrowseStoryboards.h"
#include "ui/edit/EditScreens.h"
#include "ui/viewer/CustomQuickLookController.h"
#include "tests/ui/browse/BrowseWindowFixture.h"
#include "ui/cards/CardView.h"
#include "ui/browse/DetailViewSectionModel.h"
#include "ui/browse/DisplayMode.h"
#include "ui/browse/DisplayModeFactory.h"
#include "ui/browse/ItemCollectionViewController.h"
#include "ui/browse/MultipleItemViewController.h"
#include "ui/browse/QueueManager.h"
#include "ui/browse/ThumbnailCollectionViewCell.h"

namespace kestrin::test {

namespace {

using Path = platform::NSIndexPath;

class ItemCollectionViewControllerTest : public BrowseWindowTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last. Screens are registered before a
        // test instantiates anything from a storyboard.
        BrowseWindowTest::SetUp();
        BrowseStoryboards::registerStoryboards();
        // The detail, editor and viewer the browsing screens open.
        EditScreens::registerScreens();
        CustomQuickLookController::registerStoryboard();
        ItemCollectionViewController::registerStoryboard();
        QueueManager::sharedInstance()->restartLowQueue();
    }
    void TearDown() override {
        // A scrolling test can end with the shared queue suspended, so the queue is restarted both
        // before and after each test.
        QueueManager::sharedInstance()->restartLowQueue();
        // The fixture's own pointers to the screens are dropped before the base class takes down
        // what it set up.
        grid.reset();
        container.reset();
        BrowseWindowTest::TearDown();
    }

    // The category's items in the card grid, in the given thumbnails mode.
    void showGrid(const std::string& categoryID, const DisplayModeFactory::Mode& mode, bool titles = true) {
        // The title setting and the display mode are stored before the container is created, so
        // the grid already finds them when it first loads.
        platform::NSUserDefaults::standardUserDefaults()->setBool(titles, "showTitleOnCollectionView");
        DisplayModeFactory::setCurrentDisplayMode(*mode);
        container = std::dynamic_pointer_cast<MultipleItemViewController>(
            platform::UIStoryboard::storyboardWithName("KestrinMainStoryboard")
                ->instantiateViewControllerWithIdentifier(MultipleItemViewController::kStoryboardIdentifier));
        ASSERT_TRUE(container);
        // The category is set before the container is shown. The container then chooses its child
        // screen for the current mode, and that child is read only after settling.
        container->setCatIc(categoryIC(categoryID, local()));
        show(std::make_shared<platform::UINavigationController>(container));
        settle(1);
        grid = std::dynamic_pointer_cast<ItemCollectionViewController>(container->currentDetailViewController());
        // The cast fails if the mode led to another kind of screen, and the text on screen then
        // goes into the failure message.
        ASSERT_TRUE(grid) << screenText();
    }
    // Reads the order from the data model and not from the cells, so it includes items that are
    // scrolled out of view. An item without an ID appears as "?".
    std::vector<std::string> itemIDs() {
        std::vector<std::string> ids;
        for (const auto& item : container->dataModel()->allItemICs()) ids.push_back(item->itemID().value_or("?"));
        return ids;
    }

    std::shared_ptr<MultipleItemViewController> container;
    std::shared_ptr<ItemCollectionViewController> grid;
};

TEST_F(ItemCollectionViewControllerTest, TheCategoryShowsAsCardsWithTitlesAndFavouriteMarks) {
    showGrid(kCategoryID, DisplayModeFactory::userOrderList(false));
    auto view = grid->collectionView();
    EXPECT_EQ(view->numberOfItemsInSection(0), 10);
    auto cell = std::dynamic_pointer_cast<ThumbnailCollectionViewCell>(view->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    auto item = container->dataModel()->itemICatIndexPath({0, 0});
    EXPECT_EQ(cell->cardView()->itemTitle(), item->title());
    EXPECT_EQ(cell->cardView()->fileType(), 20);
    // An item that is no favourite may have no mark at all or a hidden one, and both count as
    // unmarked.
    EXPECT_EQ(cell->cardView()->favoriteView() && !cell->cardView()->favoriteView()->isHidden(), item->isFavorite());
    // Phone cards: the card's height plus 30 x its ratio.
    EXPECT_NEAR(grid->itemSize().height, 108.8333, 1e-3);
    picture("card-grid-phone-titled.png");
    // The first window is released before the same category is shown again with the other title
    // setting.
    window.reset();
    showGrid(kCategoryID, DisplayModeFactory::userOrderList(false), false);
    auto untitled = std::dynamic_pointer_cast<ThumbnailCollectionViewCell>(grid->collectionView()->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(untitled);
    EXPECT_FALSE(untitled->cardView()->itemTitle());
    picture("card-grid-phone-untitled.png");
}

TEST_F(ItemCollectionViewControllerTest, TabletCardsCarryTheirTitleUnderTheCard) {
    // The device is switched before the grid is built, because the phone and tablet cards place
    // their titles differently.
    useTablet();
    for (bool titles : {true, false}) {
        window.reset();
        showGrid(kCategoryID, DisplayModeFactory::userOrderList(false), titles);
        auto cell = std::dynamic_pointer_cast<ThumbnailCollectionViewCell>(grid->collectionView()->cellForItemAtIndexPath({0, 0}));
        ASSERT_TRUE(cell);
        if (titles) {
            ASSERT_TRUE(cell->titleLabel());
            EXPECT_EQ(cell->titleLabel()->attributedText()->string(),
                      container->dataModel()->itemICatIndexPath({0, 0})->title().value_or(" "));
            picture("card-grid-tablet-titled.png");
        } else {
            picture("card-grid-tablet-untitled.png");
        }
    }
}

TEST_F(ItemCollectionViewControllerTest, OnlyTheUsersOrderWhileEditingOutsideTheSearchViewReorders) {
    struct Case {
        DisplayModeFactory::Mode mode;
        bool editing;
        bool allowed;
    };
    // Reordering needs the user's order and editing together. The rows after the first each break
    // one of these: the second is not editing, and the last two are sorted by something else.
    const std::vector<Case> cases = {
        {DisplayModeFactory::userOrderList(false), true, true},
        {DisplayModeFactory::userOrderList(false), false, false},
        {DisplayModeFactory::alphabeticalList(false), true, false},
        {DisplayModeFactory::historicalList(false), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode->displayModeTitle() + (c.editing ? " editing" : ""));
        window.reset();
        showGrid(kCategoryID, c.mode);
        grid->setChildEditing(c.editing);
        EXPECT_EQ(grid->isCollectionViewAllowedToReoder(), c.allowed);
        // The long press recognizer exists only while reordering is allowed, and the cells jiggle
        // under the same condition, so the three checks must agree.
        EXPECT_EQ(grid->longPressGesture() != nullptr, c.allowed);
        auto cell = std::dynamic_pointer_cast<ThumbnailCollectionViewCell>(grid->collectionView()->cellForItemAtIndexPath({0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->isJiggling(), c.allowed);
    }
    // The search view never reorders, even in the user's order while editing.
    window.reset();
    showGrid(kCategoryID, DisplayModeFactory::userOrderList(false));
    // The view type is set before editing starts, since that is when the grid decides whether to
    // add the recognizer.
    container->setSmartViewType(MultipleItemViewController::kSmartViewSearch);
    grid->setChildEditing(true);
    EXPECT_FALSE(grid->isCollectionViewAllowedToReoder());
    EXPECT_FALSE(grid->longPressGesture());
}

TEST_F(ItemCollectionViewControllerTest, ADragInTheUsersOrderCommitsTheNewOrder) {
    showGrid(kCategoryID, DisplayModeFactory::userOrderList(false));
    grid->setChildEditing(true);
    const auto before = itemIDs();
    // Calls the data source method that a finished drag would call, without simulating the
    // touches.
    grid->collectionViewMoveItemAtIndexPathToIndexPath(*grid->collectionView(), {0, 0}, {0, 3});
    auto after = itemIDs();
    std::vector<std::string> expected = before;
    const auto moved = expected.front();
    // The target index counts positions after the item has been taken out. Moving A from 0 to 3 in
    // A B C D E gives B C D A E, so the expected list erases first and then inserts at 3.
    expected.erase(expected.begin());
    expected.insert(expected.begin() + 3, moved);
    EXPECT_EQ(after, expected);
    // Stored: a fresh grid shows the same order.
    window.reset();
    showGrid(kCategoryID, DisplayModeFactory::userOrderList(false));
    EXPECT_EQ(itemIDs(), expected);
}

// The grid compares the offset with its last sample to judge the speed. A callback within 0.1 s of
// that sample counts as fast and leaves the sample as it was, so the waits between the steps
// decide which rule is tested.
TEST_F(ItemCollectionViewControllerTest, FastScrollingHoldsTheLowQueueAndSettlingResumesIt) {
    showGrid(kCategoryID, DisplayModeFactory::userOrderList(false));
    auto view = grid->collectionView();
    auto low = QueueManager::sharedInstance()->lowPriorityQueue();
    // Offsets set on the grid reach its scroll callback as a user's scroll would.
    // A sample where the grid rests (under the bar), then none since: no move.
    settle(1.0);
    grid->scrollViewDidScroll(*view);
    const double base = view->contentOffset().y;
    settle(1.0);
    grid->scrollViewDidScroll(*view);
    EXPECT_FALSE(low->isSuspended()) << "no move since the last sample";
    // 0.05 s is under the 0.1 s limit, so the sample at the resting offset stays. The next call,
    // 0.2 s later, therefore still measures the full 40 points.
    settle(0.05);
    view->setContentOffset({0, base + 40});
    EXPECT_TRUE(low->isSuspended()) << "within 0.1 s: fast without a sample";
    settle(0.2);
    grid->scrollViewDidScroll(*view);
    EXPECT_TRUE(low->isSuspended()) << "40 points since the last sample";
    // The last sample is now at base + 40, so moving to base + 40.5 is a change of only half a
    // point.
    settle(0.2);
    view->setContentOffset({0, base + 40.5});
    EXPECT_FALSE(low->isSuspended()) << "half a point: slow";
    // A drag holds the queue and thumbnail drawing until it settles.
    grid->scrollViewWillBeginDragging(*view);
    EXPECT_TRUE(low->isSuspended());
    EXPECT_TRUE(ItemStatusManager::sharedInstance()->isLocked());
    platform::CGPoint target{0, base + 40.5};
    // With zero velocity no deceleration follows, so the end of the drag itself must release both
    // the queue and the status lock.
    grid->scrollViewWillEndDraggingWithVelocityTargetContentOffset(*view, {0, 0}, &target);
    EXPECT_FALSE(low->isSuspended());
    EXPECT_FALSE(ItemStatusManager::sharedInstance()->isLocked());
    grid->scrollViewWillBeginDragging(*view);
    // With a velocity the grid goes on moving after the finger lifts, so the queue is released
    // only in scrollViewDidEndDecelerating().
    grid->scrollViewWillEndDraggingWithVelocityTargetContentOffset(*view, {0, 3}, &target);
    EXPECT_TRUE(low->isSuspended()) << "a fling waits for the deceleration to end";
    grid->scrollViewDidEndDecelerating(*view);
    EXPECT_FALSE(low->isSuspended());
}

TEST_F(ItemCollectionViewControllerTest, ThePasswordStrengthTitleIsMaskedUntilRevealedAndTheZoomFindsTheCard) {
    showGrid(kCategoryID, DisplayModeFactory::passwordStrenghList(false));
    auto cell = std::dynamic_pointer_cast<ThumbnailCollectionViewCell>(grid->collectionView()->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->cardView()->itemTitle(), std::string(ItemCollectionViewController::kMaskedText));
    grid->revealSecondaryInformation({0, 0});
    // The cell is fetched again so that the check reads what the grid shows after the reveal.
    cell = std::dynamic_pointer_cast<ThumbnailCollectionViewCell>(grid->collectionView()->cellForItemAtIndexPath({0, 0}));
    EXPECT_NE(cell->cardView()->itemTitle(), std::string(ItemCollectionViewController::kMaskedText));

    auto item = container->dataModel()->itemICatIndexPath({0, 0});
    const auto info = grid->zoomingViewInfoForItemId(item->itemID().value_or(""));
    EXPECT_EQ(info.view, cell->cardView());
    const auto missing = grid->zoomingViewInfoForItemId("NOT-THERE");
    // An unknown item ID falls back to the grid's whole view, so a zoom still has a view to start
    // from.
    EXPECT_EQ(missing.view, grid->view());
}

}  // namespace

}  // namespace kestrin::test
