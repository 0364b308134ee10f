/*
 * Exercises the category picker with single and multiple selection: what its rows show, what it
 * reports, and how the running count and size reach the toolbar. Sizes are measured on a worker,
 * so tests that check sums call waitForTotals between showing the picker and reading them. Reports
 * from the delegate, and from the selection block where one is set, go into one list of events,
 * which fixes their order as well as their number. What a picker starts with, such as its sizes,
 * ticks and starting sums, is set before it is shown.
 */
#include <gtest/gtest.h>

#include <future>

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIToolbar.h"
#include "store/ContextObject.h"
#include "tests/ui/edit/CategoryPickerFixture.h"
#include "ui/common/AppearanceManager.h"

namespace kestrin::test {
namespace {

using platform::UITableViewCellAccessoryType;

TEST_F(CategoryPickerTest, SingleSelectionReportsTheTappedCategoryOnceAndStaysOpen) {
    makePicker(false);
    picker->setCategoryPickerTitle("Move to");
    picker->setCurrentCatIC(categoryIC("CAT-1"));
    // The block writes to the delegate's own list, so the comparisons below check that the
    // delegate is told before the block and that each is told once.
    picker->setSelectedBlock([&](CategoryPickerTableViewController&, const auto& category) {
        delegate->events.push_back("block:" + category->catID().value_or("?"));
    });
    showPicker();
    EXPECT_NE(windowText().find("Move to"), std::string::npos) << windowText();
    screenshot("category-picker-single");

    tapCategory("L-A");
    settle(1);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"delegate:L-A", "block:L-A"}));
    // The picker does not close itself and marks nothing new.
    EXPECT_EQ(navigation->topViewController(), picker);
    auto tapped = picker->tableView()->cellForRowAtIndexPath({0, rowOf("L-A")});
    ASSERT_TRUE(tapped);
    EXPECT_NE(tapped->accessoryType(), UITableViewCellAccessoryType::Checkmark);

    // The current category is offered like any other: the caller decides.
    delegate->events.clear();
    tapCategory("CAT-1");
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"delegate:CAT-1", "block:CAT-1"}));
}

TEST_F(CategoryPickerTest, RowsShowTheCountAndStoreIconAndMarkTheCurrentCategory) {
    // A fixed theme: the colourful one answers a new colour each time.
    platform::NSUserDefaults::standardUserDefaults()->setInteger(3, "tintColor");
    makePicker(false);
    auto current = categoryIC("L-A");
    picker->setCurrentCatIC(current);
    showPicker();
    const auto tint = AppearanceManager::sharedInstance()->mainTintColor();
    const auto categories = picker->allCatICs();
    // An unexpected order ends the test here, so the loop can use a position in categories as the
    // table row.
    ASSERT_EQ(listedIDs(), (std::vector<std::string>{"CAT-1", "D-A", "L-A", "T-3"}));
    for (size_t row = 0; row < categories.size(); ++row) {
        const auto& category = categories[row];
        SCOPED_TRACE(category->catID().value_or("?"));
        auto cell = picker->tableView()->cellForRowAtIndexPath({0, long(row)});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text(), category->localizedName());
        // The detail text is the count, then a space and the store's icon. A store without an icon
        // leaves the count alone, with no space after it.
        std::string detail = category->itemCountDescription().value_or("");
        if (auto icon = category->context()->iconCharacter()) detail += " " + *icon;
        EXPECT_EQ(cell->detailTextLabel()->text(), detail);
        // Compared by identifier, so it does not matter whether the list holds the same controller
        // object as current.
        const bool isCurrent = category->catID() == current->catID();
        // Checks both directions: the current row must have the mark and the other rows must not.
        EXPECT_EQ(cell->accessoryType() == UITableViewCellAccessoryType::Checkmark, isCurrent);
        if (isCurrent) {
            EXPECT_FALSE(cell->accessoryView());
            EXPECT_EQ(cell->textLabel()->textColor(), tint);
            EXPECT_EQ(cell->detailTextLabel()->textColor(), tint);
        } else {
            // An empty accessory keeps every title ending at the same place.
            ASSERT_TRUE(cell->accessoryView());
            EXPECT_EQ(cell->accessoryView()->frame().size.width, 24);
            EXPECT_EQ(cell->accessoryView()->frame().size.height, 20);
            EXPECT_EQ(cell->textLabel()->textColor(), platform::UIColor::blackColor());
        }
    }
}

TEST_F(CategoryPickerTest, TheDecoyVaultListsOnlyItsOwnCategories) {
    struct Case {
        bool decoy;
        std::vector<std::string> listed;
    };
    for (const auto& c : {Case{false, {"CAT-1", "D-A", "L-A", "T-3"}}, Case{true, {"F-A"}}}) {
        SCOPED_TRACE(c.decoy ? "decoy vault" : "main vault");
        // The state is switched before a new picker is made, so each list is built under the vault
        // being checked.
        registry->setFakeSafeState(c.decoy);
        makePicker(true);
        showPicker();
        EXPECT_EQ(listedIDs(), c.listed);
        EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), long(c.listed.size()));
        const std::string text = windowText();
        // L-A belongs to the main vault. Searching the window's text catches its title on the
        // screen even when the picker's own list is right.
        EXPECT_EQ(text.find("Category L-A") != std::string::npos, !c.decoy) << text;
    }
}

TEST_F(CategoryPickerTest, TickingCountsTheExcludedItemsAndUntickingHidesTheToolbar) {
    makePicker(true);
    picker->setCategoryPickerTitle("Exclude");
    showPicker();
    waitForTotals();
    EXPECT_TRUE(navigation->isToolbarHidden());

    tapCategory("T-3");
    EXPECT_EQ(picker->selectedItemsCount(), 3);
    // T-0, T-1 and T-2 weigh 1024 + 512 + 512 = 2048 bytes, which the toolbar shows as 2.0 KB.
    EXPECT_EQ(picker->selectedItemsTotalSize(), 2048);
    EXPECT_FALSE(navigation->isToolbarHidden());
    ASSERT_TRUE(picker->toolbarLabel());
    EXPECT_EQ(picker->toolbarLabel()->title(), "3 excluded items (2.0 KB)");
    // The label is a bar button item that serves as plain text, so it must not answer taps.
    EXPECT_FALSE(picker->toolbarLabel()->isEnabled());
    EXPECT_EQ(picker->tableView()->cellForRowAtIndexPath({0, rowOf("T-3")})->accessoryType(),
              UITableViewCellAccessoryType::Checkmark);
    EXPECT_NE(windowText().find("3 excluded items (2.0 KB)"), std::string::npos) << windowText();
    screenshot("category-picker-multiple");

    tapCategory("T-3");
    EXPECT_EQ(picker->selectedItemsCount(), 0);
    EXPECT_EQ(picker->selectedItemsTotalSize(), 0);
    EXPECT_TRUE(navigation->isToolbarHidden());
    EXPECT_EQ(picker->toolbarLabel()->title(), "");
    // The selection is an empty list after the last tick is gone, not an unset value.
    EXPECT_EQ(*picker->selectedCatICsIDs(), std::vector<std::string>{});
}

TEST_F(CategoryPickerTest, TotalsStayExactPastFourGibibytes) {
    // Ten items of 3 GiB each: 30 GiB in one category, far past 32 bits.
    fakeSizes.clear();
    // The sizes have to be in place before makePicker, because fakeSizer copies the map and does
    // not see later changes. One item of 3 GiB is 3,221,225,472 bytes, which already passes the
    // signed 32-bit maximum of 2,147,483,647.
    for (int n = 0; n < 10; ++n) fakeSizes["L1-" + std::to_string(n)] = 3 * kGiB;
    makePicker(true);
    picker->setShowCategoriesSize(true);
    // The caller's starting values: one category already ticked, 5 GiB.
    picker->setSelectedCatICsIDs(std::vector<std::string>{"L-A"});
    picker->setSelectedItemsCount(5);
    picker->setSelectedItemsTotalSize(5 * kGiB);
    showPicker();
    waitForTotals();
    auto row = picker->tableView()->cellForRowAtIndexPath({0, rowOf("CAT-1")});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->textLabel()->text(), "Category CAT-1\n(30.0 GB)");

    // The row is chosen by index path, as its title now carries the size on a second line.
    picker->tableViewDidSelectRowAtIndexPath(*picker->tableView(), {0, rowOf("CAT-1")});
    // The tap adds to the caller's starting values: 5 + 10 items make 15, and 5 GiB + 30 GiB make
    // 35 GiB. L-A, ticked from the start, is not counted a second time.
    EXPECT_EQ(picker->selectedItemsCount(), 15);
    EXPECT_EQ(picker->selectedItemsTotalSize(), 35 * kGiB);
    EXPECT_EQ(picker->toolbarLabel()->title(), "15 excluded items (35.0 GB)");
    screenshot("category-picker-sizes");
    // Selecting the same row again unticks it, and both sums must return exactly to where they
    // started.
    picker->tableViewDidSelectRowAtIndexPath(*picker->tableView(), {0, rowOf("CAT-1")});
    EXPECT_EQ(picker->selectedItemsTotalSize(), 5 * kGiB);
    EXPECT_EQ(picker->selectedItemsCount(), 5);
}

TEST_F(CategoryPickerTest, SizesAreMeasuredOffTheMainQueueOncePerCategory) {
    makePicker(true);
    showPicker();
    waitForTotals();
    const int measured = sizerCalls->load();
    // Without this check, a sizer that was never called would also pass the main-thread check
    // below.
    EXPECT_GT(measured, 0);
    EXPECT_EQ(sizerCallsOnMain->load(), 0);
    // Four taps tick and untick the category twice, so the selection ends empty and the count at
    // 0.
    for (int tap = 0; tap < 4; ++tap) tapCategory("T-3");
    waitForTotals();
    EXPECT_EQ(sizerCalls->load(), measured) << "the totals are kept while the picker is open";
    EXPECT_EQ(picker->selectedItemsCount(), 0);
}

TEST_F(CategoryPickerTest, ATickBeforeTheTotalsArriveIsCountedWhenTheyDo) {
    // The worker waits until the test lets it go.
    auto gate = std::make_shared<std::promise<void>>();
    // A shared future can be copied into the sizer, and every call may wait on it. Once the gate
    // is open, later waits return at once.
    auto opened = gate->get_future().share();
    auto sizer = fakeSizer();
    makePicker(true);
    // Replaces the cache from makePicker before the picker is shown, so no total can come from a
    // sizer that does not wait.
    picker->setTotalsCache(std::make_shared<CategoryTotalsCache>([opened, sizer](const std::filesystem::path& path) {
        opened.wait();
        return sizer(path);
    }));
    showPicker();
    tapCategory("T-3");
    // L-A is ticked and unticked while its total is still unknown, so only T-3 may count when the
    // totals arrive.
    tapCategory("L-A");
    tapCategory("L-A");
    EXPECT_EQ(picker->selectedItemsCount(), 0) << "nothing is known yet";
    EXPECT_EQ(*picker->selectedCatICsIDs(), std::vector<std::string>{"T-3"});
    // The gate must open before waitForTotals, since the worker is held in its first wait until
    // then and the totals could not become complete.
    gate->set_value();
    waitForTotals();
    EXPECT_EQ(picker->selectedItemsCount(), 3);
    EXPECT_EQ(picker->selectedItemsTotalSize(), 2048);
    EXPECT_EQ(picker->toolbarLabel()->title(), "3 excluded items (2.0 KB)");
}

TEST_F(CategoryPickerTest, ACountBelowZeroLeavesTheToolbarAsItIsAndEmptiesTheLabel) {
    for (bool toolbarShown : {false, true}) {
        SCOPED_TRACE(toolbarShown ? "toolbar shown" : "toolbar hidden");
        makePicker(true);
        picker->setSelectedItemsCount(-2);
        showPicker();
        // The toolbar is put into each state by hand after the picker is shown, so any change seen
        // below comes from updateToolbarInfo.
        navigation->setToolbarHidden(!toolbarShown);
        picker->updateToolbarInfo();
        EXPECT_EQ(navigation->isToolbarHidden(), !toolbarShown);
        EXPECT_EQ(picker->toolbarLabel()->title(), "");
    }
}

TEST_F(CategoryPickerTest, EveryDisappearanceReportsTheTickedCategories) {
    makePicker(true);
    picker->setSelectedCatICsIDs(std::vector<std::string>{"D-A"});
    showPicker();
    waitForTotals();
    // Covered by another screen, nothing changed.
    navigation->pushViewController(std::make_shared<platform::UIViewController>(), false);
    settle();
    // No row was tapped, yet the report is made, and it carries the tick that the caller had set.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"ticked:D-A"}));
    navigation->popViewControllerAnimated(false);
    settle();
    tapCategory("L-A");
    navigation->pushViewController(std::make_shared<platform::UIViewController>(), false);
    settle();
    // The list is not cleared between the two reports. The second one holds the whole selection
    // and not just the change, with the earlier tick D-A first.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"ticked:D-A", "ticked:D-A,L-A"}));
    // The toolbar belongs to the navigation controller, which the screens on its stack share, so
    // the picker must not leave it showing under the screen that covers it.
    EXPECT_TRUE(navigation->isToolbarHidden());
}

TEST_F(CategoryPickerTest, CancelCallsTheCancelBlockOrDismissesAndAPushedPickerHasABackButton) {
    // Presented: Cancel with and without a cancel block.
    for (bool withBlock : {true, false}) {
        SCOPED_TRACE(withBlock ? "cancel block" : "no cancel block");
        auto root = std::make_shared<platform::UIViewController>();
        show(root);
        makePicker(false);
        int cancelled = 0;
        if (withBlock) picker->setCancelBlock([&](CategoryPickerTableViewController&) { ++cancelled; });
        root->presentViewController(std::make_shared<platform::UINavigationController>(picker), false);
        settle(1);
        ASSERT_TRUE(picker->navigationItem()->leftBarButtonItem());
        std::string error;
        EXPECT_TRUE(presenter.runCommand("tap Cancel", &error)) << error;
        settle(1);
        EXPECT_EQ(cancelled, withBlock ? 1 : 0);
        // The block here only counts, so the picker stays presented: with a block, closing is left
        // to the caller. Without one, the picker dismisses itself.
        EXPECT_EQ(root->presentedViewController() != nullptr, withBlock);
        EXPECT_TRUE(delegate->events.empty()) << "single selection reports nothing on Cancel";
    }
    // Pushed on another screen's stack: the back button instead of Cancel.
    auto first = std::make_shared<platform::UIViewController>();
    navigation = std::make_shared<platform::UINavigationController>(first);
    show(navigation);
    makePicker(false);
    // The picker is now second on the stack, so there is a screen to go back to and no Cancel
    // button is needed.
    navigation->pushViewController(picker, false);
    settle(1);
    EXPECT_FALSE(picker->navigationItem()->leftBarButtonItem());
}

}  // namespace
}  // namespace kestrin::test
