/*
 * Tests what the browse screen shows and when it reloads: the last or first category of the open
 * vault, display modes, search, empty messages and the display popover. The base fixture gives a
 * category with three logins in alphabetical list mode, and a derived fixture adds a second
 * category and a snapshot of the screen as identifiers. Changes reach a shown container through
 * posted notifications or a direct refresh, and the tests settle before reading the result. The
 * change tests commit quietly and post the notice themselves, then compare the partial update with
 * a whole refresh. The last test checks order and sections when the door opens.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/SearchManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "store/AuthenticationManagement.h"
#include "store/ITEM.h"
#include "store/Vault.h"
#include "store/ZMFileType.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/browse/BrowseScreenFixture.h"
#include "ui/auth/CategoryDoubleProtectionViewController.h"
#include "ui/browse/DisplayModeFactory.h"
#include "ui/browse/DisplayModePickerTableViewController.h"
#include "ui/browse/ItemListViewController.h"

namespace kestrin::test {
namespace {

class MultipleItemViewControllerTest : public BrowseScreenTest {
protected:
    void SetUp() override {
        BrowseScreenTest::SetUp();
        // The alphabetical mode cuts the three logins below into sections A, B and G. Tests that
        // need another mode set it before showing their container.
        DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::alphabeticalList(true));
        items = addLogins({{"Alpha bank", "ann", "Tr0ub4dor&3xyz!", "https://alpha.example.org"},
                           {"Beta mail", "bob", "abc"},
                           {"Gamma shop"}});
    }

    // Names one category and one item, each wrapped in an array as the notification's lists
    // expect. Commits in the change tests send no notification, so this call decides what is
    // announced. Callers settle afterwards before reading the screen.
    static void postChangeOnItem(const std::string& categoryID, const std::string& itemID) {
        platform::Value::Dictionary info;
        info["catList"] = platform::Value(platform::Value::Array{platform::Value(categoryID)});
        info["itemList"] = platform::Value(platform::Value::Array{platform::Value(itemID)});
        platform::NSNotificationCenter::defaultCenter().postNotificationName("changeOnItem", nullptr,
                                                                            platform::Value(info));
    }

    std::vector<std::shared_ptr<ItemInterationController>> items;
};

TEST_F(MultipleItemViewControllerTest, ADecoySwitchReloadsTheLastCategoryOfTheOpenVault) {
    // Logged in for the length of the test and reset on its last line, as both vaults are opened
    // in turn under this state.
    Vault::app()->authentication()->setIsLoggued(true);
    auto registry = ContextManagement::sharedInstance();
    auto decoy = registry->availableFakeContext();
    ASSERT_TRUE(decoy);
    addCategory(*decoy, "F-A", 1.0);
    save(*decoy);
    // Makes the real category the last one opened, which is what a container made without a
    // category should pick up.
    CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(categoryIC());

    // A container made without a category starts on the last one opened.
    auto container = showContainer(nullptr);
    container->refreshData();
    ASSERT_TRUE(container->catIc());
    EXPECT_EQ(container->catIc()->catID(), std::string(kCategoryID));

    // The decoy vault opens: the next refresh loads its own last category, not the real one.
    registry->setFakeSafeState(true);
    container->refreshData();
    settle();
    ASSERT_TRUE(container->catIc());
    EXPECT_EQ(container->catIc()->catID(), std::string("F-A"));
    // Checking the identifier is not enough: an item of the real vault left on screen would show
    // up here.
    EXPECT_EQ(screenText().find("Alpha bank"), std::string::npos);

    // Back in the real vault, its category comes back with its items.
    registry->setFakeSafeState(false);
    container->refreshData();
    settle();
    ASSERT_TRUE(container->catIc());
    EXPECT_EQ(container->catIc()->catID(), std::string(kCategoryID));
    EXPECT_NE(screenText().find("Alpha bank"), std::string::npos);
    Vault::app()->authentication()->setIsLoggued(false);
}

TEST_F(MultipleItemViewControllerTest, OpenedBeforeTheVaultHasACategoryItOpensTheFirstOneWhenItComes) {
    // The decoy vault stands for a store still filling: no category yet.
    Vault::app()->authentication()->setIsLoggued(true);
    auto registry = ContextManagement::sharedInstance();
    auto decoy = registry->availableFakeContext();
    ASSERT_TRUE(decoy);
    // The decoy is opened while it has no category, so the container has nothing to start on.
    registry->setFakeSafeState(true);
    auto container = showContainer(nullptr);
    container->refreshData();
    ASSERT_TRUE(container->catIc());
    // Until a category exists the container holds a smart view, so its category pointer is set but
    // names no real category.
    EXPECT_TRUE(container->catIc()->isSmartView());

    // Its categories come: the first one opens and becomes the current one.
    addCategory(*decoy, "F-B", 2.0);
    addCategory(*decoy, "F-A", 1.0);
    save(*decoy);
    container->refreshData();
    settle();
    ASSERT_TRUE(container->catIc());
    EXPECT_EQ(container->catIc()->catID(), std::string("F-A"));
    EXPECT_EQ(CurrentCategoryManager::sharedInstance()->category()->catID(), std::string("F-A"));

    // From then on a category is the user's to change: a new first one opens nothing.
    addCategory(*decoy, "F-0", 0.5);
    save(*decoy);
    container->refreshData();
    settle();
    EXPECT_EQ(container->catIc()->catID(), std::string("F-A"));
    registry->setFakeSafeState(false);
    Vault::app()->authentication()->setIsLoggued(false);
}

TEST_F(MultipleItemViewControllerTest, ShowsTheCategoryAsListRowsInTheChosenMode) {
    auto container = showContainer(categoryIC());
    ASSERT_TRUE(std::dynamic_pointer_cast<ItemListViewController>(container->currentDetailViewController()));
    const auto text = screenText();
    for (const char* expected : {"Alpha bank", "Beta mail", "Gamma shop", "A", "B", "G"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    EXPECT_TRUE(container->backgroundCategoryMessageLabel()->isHidden());
    screenshot("list-alphabetical");
}

TEST_F(MultipleItemViewControllerTest, ForcedModesOfFavoritesAndSearch) {
    auto favorites = std::make_shared<MultipleItemViewController>();
    // The stored mode is the alphabetical list from SetUp, yet this smart view answers with
    // thumbnails. No container is shown here, as the mode follows from the category set on it.
    favorites->setCatIc(CategoryInteractionController::CategoryInteractionControllerSmartView(3));
    EXPECT_EQ(favorites->currentDisplayMode()->type(), DisplayMode::kTypeThumbnail);
    auto search = std::make_shared<MultipleItemViewController>();
    search->setCatIc(CategoryInteractionController::CategoryInteractionControllerSmartView(1));
    EXPECT_EQ(search->currentDisplayMode()->type(), DisplayMode::kTypeList);
    auto category = std::make_shared<MultipleItemViewController>();
    category->setCatIc(categoryIC());
    // An ordinary category has no forced mode and follows the stored one.
    EXPECT_EQ(category->currentDisplayMode()->uniqueID(), "Alphabetical-List");
}

TEST_F(MultipleItemViewControllerTest, ChangeOnItemRefreshesOnlyTheShownCategory) {
    auto container = showContainer(categoryIC());
    ASSERT_EQ(container->dataModel()->itemCount(), 3u);
    // The model is compared by identity. The same object afterwards means that the screen was not
    // rebuilt, and a different one means that it was, even though the item's content stays the
    // same throughout.
    const auto before = container->dataModel();
    postChangeOnItem("ANOTHER-CATEGORY", *items[0]->itemID());
    settle();
    EXPECT_EQ(container->dataModel(), before);

    postChangeOnItem(kCategoryID, *items[0]->itemID());
    settle();
    EXPECT_NE(container->dataModel(), before);

    // With a search text set nothing changes.
    container->setCurrentSearch(std::string("beta"));
    const auto searched = container->dataModel();
    postChangeOnItem(kCategoryID, *items[0]->itemID());
    settle();
    EXPECT_EQ(container->dataModel(), searched);
}

TEST_F(MultipleItemViewControllerTest, SearchViewShowsNoResultThenTheSpinnerThenItsResults) {
    auto container = showContainer(nullptr, MultipleItemViewController::kSmartViewSearch);
    // Without a search text the view counts as having no result, so the message is visible and the
    // spinner is not.
    EXPECT_FALSE(container->backgroundCategoryMessageLabel()->isHidden());
    EXPECT_EQ(container->backgroundCategoryMessageLabel()->text(), "No result");
    EXPECT_TRUE(container->backgroundActivityView()->isHidden());

    // Checked without settling in between: the search has started but not delivered, so the
    // spinner replaces the message, whose text is emptied.
    container->setSearchingText(std::string("Gamma"));
    EXPECT_TRUE(container->searchInProgress());
    EXPECT_FALSE(container->backgroundActivityView()->isHidden());
    EXPECT_EQ(container->backgroundCategoryMessageLabel()->text(), "");
    // A newer search supersedes the first one.
    container->setSearchingText(std::string("Beta"));
    // The search finishes at its own pace, so the test waits on the flag instead of a set number
    // of turns.
    ASSERT_TRUE(settleUntil([&] { return !container->searchInProgress(); }));
    EXPECT_FALSE(container->searchInProgress());
    ASSERT_TRUE(container->dataModel());
    ASSERT_EQ(container->dataModel()->itemCount(), 1u);
    // One result with this title means that nothing from the Gamma search got through after the
    // newer search took over.
    EXPECT_EQ(container->dataModel()->itemICatIndex(0)->title(), "Beta mail");
    EXPECT_TRUE(container->backgroundCategoryMessageLabel()->isHidden());
}

TEST_F(MultipleItemViewControllerTest, TheSearchScreenMakesARowsControllerOnlyWhenItIsShown) {
    auto container = showContainer(nullptr, MultipleItemViewController::kSmartViewSearch);
    const auto& searched = container->fullResult();
    ASSERT_EQ(searched.size(), 3u);
    // The three logins are known to the list, but none has had its controller built yet; opening
    // the search screen must not cost one per item.
    for (size_t place = 0; place < searched.size(); ++place) EXPECT_FALSE(searched.isMade(place)) << place;

    container->setSearchingText(std::string("Beta"));
    ASSERT_TRUE(settleUntil([&] { return !container->searchInProgress(); }));
    ASSERT_EQ(container->dataModel()->itemCount(), 1u);
    const auto shown = container->dataModel()->itemICatIndex(0);
    EXPECT_EQ(shown->title(), "Beta mail");
    // The row shown is the list's own controller, made for it.
    for (size_t place = 0; place < searched.size(); ++place) {
        // The list is walked to find the stored item behind the shown row. Its place must hold the
        // very controller that the row uses, so the search does not build a second one for the
        // same item.
        if (searched.item(place) == shown->item()) {
            EXPECT_EQ(searched.madeAt(place), shown);
        }
    }
    EXPECT_NE(screenText().find("Beta mail"), std::string::npos) << screenText();
}

// Here the message comes from the category itself, in contrast to the search view with its own
// text for no result.
TEST_F(MultipleItemViewControllerTest, EmptyCategoryShowsItsLongDescription) {
    addCategory(*local(), "CAT-EMPTY", 2.0);
    save(*local());
    auto empty = categoryIC("CAT-EMPTY");
    auto container = showContainer(empty);
    EXPECT_FALSE(container->backgroundCategoryMessageLabel()->isHidden());
    EXPECT_EQ(container->backgroundCategoryMessageLabel()->text(), empty->longDescription());
}

TEST_F(MultipleItemViewControllerTest, PickerChoiceReplacesTheChildAndIsStored) {
    auto container = showContainer(categoryIC());
    auto list = container->currentDetailViewController();
    // The delegate method is called as the picker would call it after a tap; a newly made picker
    // serves as the sender.
    container->DisplayModePickerControllerDidChangedDisplayMode(
        *std::make_shared<DisplayModePickerTableViewController>(), DisplayModeFactory::historicalList(true));
    settle(1);
    EXPECT_NE(container->currentDetailViewController(), list);
    // Three sections, A, B and G, become one under the historical list, so the new mode has
    // reached the data and not just the child controller.
    EXPECT_EQ(container->dataModel()->sectionCount(), 1u);
}

// Runs once for a list mode and once for a card mode, which differ in the height expected of the
// popover. Each round dismisses its popover before the next container is shown, so the lookup of
// the topmost controller finds the right one.
TEST_F(MultipleItemViewControllerTest, TheDisplayPopoverHangsFromItsButtonAtThePickersSize) {
    struct Case {
        DisplayModeFactory::Mode mode;
        double height;
    };
    const Case cases[] = {{DisplayModeFactory::alphabeticalList(true), 309},
                          {DisplayModeFactory::alphabeticalList(false), 369}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode->uniqueID());
        DisplayModeFactory::setCurrentDisplayMode(*c.mode);
        auto container = showContainer(categoryIC());
        run("tap Display");
        settle(1);
        auto popover = std::dynamic_pointer_cast<platform::UINavigationController>(topPresented());
        ASSERT_TRUE(popover);
        ASSERT_TRUE(std::dynamic_pointer_cast<DisplayModePickerTableViewController>(popover->topViewController()));
        auto window = container->view()->window();
        // Both the popover and its button are converted to window coordinates, as they sit in
        // different views and their frames could not be compared otherwise.
        const auto frame = popover->view()->convertRectToView(popover->view()->bounds(), window.get());
        EXPECT_EQ(frame.size.width, 260);
        EXPECT_EQ(frame.size.height, c.height);
        EXPECT_TRUE(popover->isNavigationBarHidden()) << "no empty bar above the rows";
        // Right under the button, centred on it.
        const auto buttons = container->navigationItem()->rightBarButtonItems();
        ASSERT_FALSE(buttons.empty());
        // The display button is the last of the right bar items, and the popover is measured
        // against it.
        auto button = buttons.back()->view();
        ASSERT_TRUE(button);
        const auto anchor = button->convertRectToView(button->bounds(), window.get());
        // Edges may differ by half a point and centres by one, which leaves room for rounding in
        // the layout.
        EXPECT_NEAR(frame.origin.y, platform::CGRectGetMaxY(anchor), 0.5);
        EXPECT_NEAR(platform::CGRectGetMidX(frame), platform::CGRectGetMidX(anchor), 1.0);
        screenshot(c.mode->isList() ? "display-popover-list" : "display-popover-cards");
        popover->dismissViewControllerAnimated(false);
        settle(1);
    }
}

constexpr const char* kOtherCategoryID = "CAT-2";

// A screen of items changed one item at a time: after each "changeOnItem",
// what the screen holds is what a whole refresh of it gives.
class MultipleItemViewControllerChangeTest : public MultipleItemViewControllerTest {
protected:
    void SetUp() override {
        MultipleItemViewControllerTest::SetUp();
        // The category sorts after the first one and starts empty; it receives the moved item and
        // the logins kept elsewhere.
        addCategory(*local(), kOtherCategoryID, 2.0);
        save(*local());
    }

    // What a screen shows: the fetched items in order, then each section's
    // name and items.
    struct Shown {
        std::vector<std::string> fetched;
        std::vector<std::pair<std::string, std::vector<std::string>>> sections;
        // Member-wise comparison, so a difference in the order of items or sections counts just as
        // much as one in their content.
        bool operator==(const Shown&) const = default;
    };
    // Works with identifiers, so two snapshots can be equal although the model and its controllers
    // were rebuilt in between. The fetched part is read from the stored items, not from their
    // controllers. Without a data model the sections stay empty, and an item without an identifier
    // appears as a question mark.
    static Shown shown(const MultipleItemViewController& container) {
        Shown result;
        const auto& fetched = container.fullResult();
        for (size_t place = 0; place < fetched.size(); ++place)
            result.fetched.push_back(fetched.item(place)->ITEM_ID().value_or("?"));
        if (!container.dataModel()) return result;
        for (const auto& section : container.dataModel()->sectionList()) {
            std::vector<std::string> ids;
            for (const auto& item : section->itemICs()) ids.push_back(item->itemID().value_or("?"));
            result.sections.emplace_back(section->sectionName(), std::move(ids));
        }
        return result;
    }
    // Commits the item quietly; answers its identifier, taken before (a
    // deleted item has none after).
    static std::string committed(const std::shared_ptr<ItemInterationController>& item) {
        const auto id = item->itemID().value_or("");
        // A non-fatal check, because a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(item->commitChangesWithChangeNotification(false));
        return id;
    }
};

// Applies ten changes in a row to each of five views. After each change the screen is captured as
// the notice left it, refreshed as a whole and captured again; the two must agree. The changes
// build on one another, so their order in the table matters.
TEST_F(MultipleItemViewControllerChangeTest, AfterOneItemChangedTheScreenShowsWhatAWholeRefreshShows) {
    using Items = std::vector<std::shared_ptr<ItemInterationController>>;
    enum class Kind { Add, Title, Order, OrderOfAnotherUnannounced, Favourite, NotFavourite, Move, Delete };
    struct Change {
        const char* what;
        Kind kind;
        size_t item;  // the place in the logins of the item changed (not for Add)
        const char* title = "";
    };
    // Places refer to the five logins of the view, with the added one going to place 5. Place 1 is
    // favourited, then place 3, then place 1 is released, and deleting place 3 ends the run
    // without a favourite, so the next view starts with none.
    const Change changes[] = {
        {"added", Kind::Add, 0, "Delta bank"},
        {"title edited to sort last", Kind::Title, 0, "Zeta bank"},
        {"title edited to sort first", Kind::Title, 2, "1 Aardvark"},
        {"moved to the top of the user's order", Kind::Order, 3},
        {"changed after another moved unannounced", Kind::OrderOfAnotherUnannounced, 1, "Omega bank"},
        {"favourited", Kind::Favourite, 1},
        {"favourited second", Kind::Favourite, 3},
        {"no longer a favourite", Kind::NotFavourite, 1},
        {"moved to another category", Kind::Move, 4},
        {"deleted", Kind::Delete, 3},
    };
    // Makes the change; answers the changed item's identifier.
    auto apply = [](const Change& change, Items& logins) -> std::string {
        // Leaves before the switch, since the place given for an addition refers to no existing
        // login. The new login goes to the end, so the earlier places still point at the same
        // items.
        if (change.kind == Kind::Add) return logins.emplace_back(addLogin({change.title}))->itemID().value_or("");
        const auto& item = logins[change.item];
        switch (change.kind) {
            case Kind::Title: EXPECT_TRUE(item->setTitle(std::string(change.title))); break;
            case Kind::Order: item->setOrder(-10.0); break;
            case Kind::OrderOfAnotherUnannounced: {
                // Another item moves without a "changeOnItem": the list kept is out of order.
                const auto& other = logins[change.item + 1];
                // For place 1 the other login is place 2. Its -20 goes below the -10 given to
                // place 3 one step earlier, so it now belongs first while the screen still has
                // place 3 there. The announced title change must bring both into line.
                other->setOrder(-20.0);
                committed(other);
                EXPECT_TRUE(item->setTitle(std::string(change.title)));
                break;
            }
            case Kind::Favourite: EXPECT_TRUE(item->setFavorite(true)); break;
            case Kind::NotFavourite: EXPECT_TRUE(item->setFavorite(false)); break;
            case Kind::Move: item->setCategoryID(std::string(kOtherCategoryID)); break;
            case Kind::Delete: EXPECT_TRUE(item->deleteItem()); break;
            // Not reached, as an addition has returned above; it is listed so that the switch
            // names each kind.
            case Kind::Add: break;
        }
        return committed(item);
    };
    // A type of 0 stands for the ordinary category; another value selects the smart view to show.
    struct View {
        const char* name;
        DisplayModeFactory::Mode mode;
        int smartViewType;
    };
    const View views[] = {
        {"category, by title in sections", DisplayModeFactory::alphabeticalList(true), 0},
        {"category, in the user's order", DisplayModeFactory::userOrderList(true), 0},
        {"category, cards by date", DisplayModeFactory::historicalList(false), 0},
        {"all items", DisplayModeFactory::alphabeticalList(true), CategoryInteractionController::kAllCards},
        {"favourites", DisplayModeFactory::alphabeticalList(true), MultipleItemViewController::kSmartViewFavorites},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        DisplayModeFactory::setCurrentDisplayMode(*view.mode);
        // Logins from earlier views stay in the category and add up. That does no harm, as the
        // screen is compared with its own refresh and not with a written list.
        Items logins = addLogins({{"Alpha bank"}, {"Beta mail"}, {"Gamma shop"}, {"Epsilon forum"}, {"Kappa news"}});
        auto container = view.smartViewType
                             ? showContainer(CategoryInteractionController::CategoryInteractionControllerSmartView(
                                                 view.smartViewType),
                                             view.smartViewType)
                             : showContainer(categoryIC());
        // Starts from a whole refresh, so the first partial update has a complete list to work
        // from.
        container->refreshData();
        settle();
        for (const auto& change : changes) {
            SCOPED_TRACE(change.what);
            // A copy by value, taken before the change, to be compared with the list that the
            // notice leaves behind.
            const auto before = container->fullResult();
            const std::string id = apply(change, logins);
            ASSERT_FALSE(id.empty());
            // The first category is named even when the item has just moved to the second, because
            // it is the one that loses the item.
            postChangeOnItem(kCategoryID, id);
            settle();
            // Has to be captured before the refresh below, which would hide what the partial
            // update got wrong.
            const Shown changed = shown(*container);
            // The items that did not change keep the controllers fetched before.
            const auto& after = container->fullResult();
            // One unchanged item with the same controller before and after is enough, and the
            // outer loop stops there. The changed item is left out because its controller may be
            // new.
            bool kept = false;
            for (size_t place = 0; place < after.size() && !kept; ++place) {
                for (size_t old = 0; old < before.size(); ++old) {
                    if (before.item(old) == after.item(place) && after.item(place)->ITEM_ID() != id)
                        kept = kept || before.madeAt(old) == after.madeAt(place);
                }
            }
            // A list of at most one item may hold nothing but the changed one, as the favourites
            // do after the first is marked, so there the check is waived.
            EXPECT_TRUE(kept || after.size() <= 1);
            container->refreshData();
            EXPECT_EQ(changed, shown(*container));
        }
    }
}

// The screen after the door opens ("LockDoorWillOpen"): the category's items
// fetched by their order, equal orders in the order they were stored, then
// cut into title sections; for an empty category, items beside those of
// another category, and items whose cards are gone.
TEST_F(MultipleItemViewControllerChangeTest, TheDoorOpeningShowsTheItemsInTheirOrderAndSections) {
    struct Login {
        const char* title;
        double order;
        bool elsewhere = false;  // in another category
        bool cardGone = false;
    };
    using Sections = std::vector<std::pair<std::string, std::vector<std::string>>>;
    struct Case {
        // The fetched titles and the sections are expected separately, because they follow
        // different orders: the first goes by the stored order, the second by title.
        const char* name;
        std::vector<Login> logins;
        std::vector<std::string> fetched;
        Sections sections;
    };
    // In the shuffled case alpha and bravo share order 1, Charlie and Echo share 2, and Delta has
    // 3. Ties keep the order of the logins, giving alpha, bravo, Charlie, Echo, Delta. Beside
    // another category, Mike at -1 is fetched ahead of Lima and lima bis at 0.5, yet section L
    // comes before M, and the small l falls into the same section.
    const std::vector<Case> cases = {
        {"an empty category", {}, {}, {}},
        {"orders shuffled, some equal",
         {{"Delta", 3}, {"alpha", 1}, {"Charlie", 2}, {"bravo", 1}, {"Echo", 2}},
         {"alpha", "bravo", "Charlie", "Echo", "Delta"},
         {{"A", {"alpha"}}, {"B", {"bravo"}}, {"C", {"Charlie"}}, {"D", {"Delta"}}, {"E", {"Echo"}}}},
        {"beside another category",
         {{"Kilo", 1, true}, {"Lima", 0.5}, {"Mike", -1}, {"Kilo two", 1, true}, {"lima bis", 0.5}},
         {"Mike", "Lima", "lima bis"},
         {{"L", {"Lima", "lima bis"}}, {"M", {"Mike"}}}},
        {"cards gone",
         {{"Papa", 2, false, true}, {"Oscar", 1}, {"Quebec", 2, false, true}},
         {"Oscar", "Papa", "Quebec"},
         {{"O", {"Oscar"}}, {"P", {"Papa"}}, {"Q", {"Quebec"}}}},
    };
    for (size_t n = 0; n < cases.size(); ++n) {
        const auto& c = cases[n];
        SCOPED_TRACE(c.name);
        // Each case gets a category of its own, such as SHOWN-0 for the first, so logins from
        // earlier cases cannot appear in its lists.
        const std::string shownID = "SHOWN-" + std::to_string(n);
        addCategory(*local(), shownID, 10.0 + static_cast<double>(n));
        save(*local());
        for (const auto& login : c.logins) {
            auto item = addLogin({login.title});
            ASSERT_TRUE(item);
            item->setCategoryID(login.elsewhere ? std::string(kOtherCategoryID) : shownID);
            // Set on the stored item itself and before the commit, so the order is saved together
            // with the category.
            item->item()->setORDER(login.order);
            committed(item);
            if (login.cardGone) {
                // Done after the commit, so the item is stored and then loses its card file. The
                // expected lists still contain it, as fetching must not depend on the card. An
                // item without a path for that card is passed over.
                if (auto card = item->urlForFileType(FileTypeThumbnailCardSpringBoard)) std::filesystem::remove(*card);
            }
        }
        auto container = showContainer(categoryIC(shownID));
        // The container is already showing the category; what is checked is its content after this
        // notice has been handled.
        platform::NSNotificationCenter::defaultCenter().postNotificationName("LockDoorWillOpen");
        settle();
        std::vector<std::string> fetched;
        for (const auto& item : container->fullResult()) fetched.push_back(item->title().value_or("?"));
        EXPECT_EQ(fetched, c.fetched);
        Sections sections;
        // Fatal, since the loop below reads the model; the empty category must have one too, with
        // no sections in it.
        ASSERT_TRUE(container->dataModel());
        for (const auto& section : container->dataModel()->sectionList()) {
            std::vector<std::string> titles;
            for (const auto& item : section->itemICs()) titles.push_back(item->title().value_or("?"));
            sections.emplace_back(section->sectionName(), std::move(titles));
        }
        EXPECT_EQ(sections, c.sections);
    }
}

}  // namespace
}  // namespace kestrin::test
