/*
 * Drives the search screen in a window over three stored notes and checks what a search leaves
 * behind: remembered terms, results, the thumbnail lock and the state after leaving. Most tests go
 * through one helper that plays the part of the search field by calling the screen's delegate
 * methods in typing order and waiting for the results. The remembered terms are read back from the
 * shared search model as well as from the screen, so a change has to reach the stored list too.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "items/ItemStatusManager.h"
#include "items/SearchModel.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UISearchController.h"
#include "platform/uikit/UITableView.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/browse/BrowseWindowFixture.h"
#include "ui/browse/BrowseStoryboards.h"
#include "ui/edit/EditScreens.h"
#include "ui/viewer/CustomQuickLookController.h"
#include "ui/browse/DetailViewSectionModel.h"
#include "ui/browse/MultipleItemViewController.h"
#include "ui/browse/SearchViewController.h"

namespace kestrin::test {

namespace {

using Searches = std::vector<std::string>;

class SearchViewControllerTest : public BrowseWindowTest {
protected:
    void SetUp() override {
        BrowseWindowTest::SetUp();
        BrowseStoryboards::registerStoryboards();
        // The detail, editor and viewer the browsing screens open.
        EditScreens::registerScreens();
        CustomQuickLookController::registerStoryboard();
        // Two titles share the word "Lumen" and one does not, so the tests have two different
        // terms that each find something. The notes are committed before the screen is made, which
        // lets it start with them in place.
        for (const char* title : {"Lumen one", "Lumen two", "Orbit"}) {
            auto note = newItem(kNoteTemplate);
            ASSERT_TRUE(note);
            ASSERT_TRUE(note->setTitle(std::string(title)));
            ASSERT_TRUE(note->commitChangesWithChangeNotification(false));
        }
        search = std::make_shared<SearchViewController>();
        show(std::make_shared<platform::UINavigationController>(search));
    }
    void TearDown() override {
        // The fixture gives up its hold on the screen before the base class takes its own set-up
        // down.
        search.reset();
        BrowseWindowTest::TearDown();
    }

    // Types the text into the search field, waits for the results, and ends editing.
    void searchFor(const std::string& text) {
        // The delegate calls are made by hand in the order typing gives them: editing begins, the
        // search becomes active, the text changes, the results update.
        auto bar = search->searchController()->searchBar();
        search->searchBarTextDidBeginEditing(*bar);
        search->searchController()->setActive(true);
        bar->setText(text);
        search->updateSearchResultsForSearchController(*search->searchController());
        auto results = search->multipeItemVC();
        // Editing ends only once the results are in, because whether a term is remembered depends
        // on it having found something. A failed ASSERT leaves just this helper, and the calling
        // test carries on.
        ASSERT_TRUE(settleUntil([&] { return !results->searchInProgress(); }));
        search->searchBarTextDidEndEditing(*bar);
    }
    static Searches stored() { return SearchModel::searchModel()->lastSearches(); }

    std::shared_ptr<SearchViewController> search;
};

TEST_F(SearchViewControllerTest, WithNothingStoredTheKindsAreOffered) {
    // The stored list is empty here, so these four kinds are what the screen falls back on.
    EXPECT_EQ(search->lastSearches(), (Searches{"kind:pdf", "kind:picture", "kind:scancard", "kind:video"}));
    const std::string text = screenText();
    EXPECT_NE(text.find("kind:scancard"), std::string::npos) << text;
    picture("search-recent.png");
}

TEST_F(SearchViewControllerTest, ASearchIsRememberedOnlyWithAResultAndTwoCharactersAtTheFront) {
    struct Case {
        std::string text;
        bool remembered;
    };
    // Each refused case fails one condition only: "nothing-matches-this" is long enough but finds
    // nothing, while "L" begins two of the titles but is a single character.
    for (const auto& c : std::vector<Case>{{"Lumen", true}, {"nothing-matches-this", false}, {"L", false}}) {
        SCOPED_TRACE(c.text);
        searchFor(c.text);
        const auto list = stored();
        // Only the front entry is compared, because "Lumen" from the first case is still stored
        // while the later cases run.
        EXPECT_EQ(!list.empty() && list.front() == c.text, c.remembered);
        search->searchController()->setActive(false);
        settle(0.5);
    }
    // Searching again for a remembered text moves it up instead of adding a row.
    searchFor("Orbit");
    // "Lumen" was already stored by the first case above. After "Orbit" and then "Lumen" the list
    // must begin Lumen, Orbit, with no second "Lumen" further down.
    searchFor("Lumen");
    picture("search-results.png");
    {
        // The results lie under the search bar, which stays in sight.
        auto results = search->searchController()->view();
        auto bar = search->navigationController()->navigationBar();
        // A null target view converts to window coordinates, which puts the bar and the results in
        // the same space for comparison.
        const auto barFrame = bar->convertRectToView(bar->bounds(), nullptr);
        const auto resultsFrame = results->convertRectToView(results->bounds(), nullptr);
        EXPECT_GE(resultsFrame.origin.y, barFrame.origin.y + barFrame.size.height);
        // Above the bar, under the status bar, the navigation controller's
        // view shows: it takes the bar's colour instead of leaving the strip black.
        const auto& strip = search->navigationController()->view()->backgroundColor();
        ASSERT_TRUE(strip);
        // The three components add up to at most 3, so a sum above 2.5 means nearly white: 0.85
        // each gives 2.55 and passes, black gives 0.
        EXPECT_GT(strip->red + strip->green + strip->blue, 2.5);
        EXPECT_NE(screenText().find("Lumen"), std::string::npos);
    }
    const auto list = stored();
    // The size is asserted first because the next checks index the first two entries.
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[0], "Lumen");
    EXPECT_EQ(list[1], "Orbit");
    EXPECT_EQ(std::count(list.begin(), list.end(), "Lumen"), 1);
    EXPECT_GT(search->multipeItemVC()->dataModel()->itemCount(), 0u);
}

TEST_F(SearchViewControllerTest, ARecentSearchIsPickedOrDeletedFromTheList) {
    auto table = search->tableView();
    // Section 0, row 1 is the second of the offered kinds, "kind:picture".
    search->tableViewDidSelectRowAtIndexPath(*table, {0, 1});
    EXPECT_EQ(search->searchController()->searchBar()->text(), "kind:picture");
    EXPECT_TRUE(search->searchController()->isActive());
    search->searchController()->setActive(false);
    settle(0.5);
    // Deleting a row removes it from the stored list at once.
    search->tableViewCommitEditingStyleForRowAtIndexPath(*table, platform::UITableViewCellEditingStyle::Delete, {0, 0});
    EXPECT_EQ(search->lastSearches(), (Searches{"kind:picture", "kind:scancard", "kind:video"}));
    EXPECT_EQ(stored(), (Searches{"kind:picture", "kind:scancard", "kind:video"}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
}

TEST_F(SearchViewControllerTest, ThumbnailsWaitWhileTheFieldIsEdited) {
    auto bar = search->searchController()->searchBar();
    search->searchBarTextDidBeginEditing(*bar);
    EXPECT_TRUE(ItemStatusManager::sharedInstance()->isLocked());
    EXPECT_FALSE(search->navigationItem()->rightBarButtonItem()) << "no Select while typing";
    // The test waits for no results here: a text in the field when editing ends is enough to bring
    // the Select button back.
    bar->setText("kind");
    search->searchBarTextDidEndEditing(*bar);
    EXPECT_FALSE(ItemStatusManager::sharedInstance()->isLocked());
    EXPECT_TRUE(search->navigationItem()->rightBarButtonItem()) << "Select once editing ended on a text";
}

TEST_F(SearchViewControllerTest, LeavingTheTabCancellingOrLockingEndsTheSearch) {
    struct Case {
        std::string name;
        std::function<void(platform::UITabBarController&)> leave;
    };
    // Three unrelated ways out have to end in the same state. The lock is only announced through
    // its notification, so the screen has to be listening for it.
    const std::vector<Case> cases{
        {"another tab", [](auto& tabs) { tabs.setSelectedIndex(1); }},
        {"the cancel button", [this](auto&) { runCommand("tap Cancel", 0.5); }},
        {"a lock", [](auto&) {
             platform::NSNotificationCenter::defaultCenter().postNotificationName("LockDoorWillClose");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new screen, and it is put in the member because the search helper works
        // on that one.
        search = std::make_shared<SearchViewController>();
        auto tabs = std::make_shared<platform::UITabBarController>();
        auto other = std::make_shared<platform::UIViewController>();
        other->setTitle(std::string("Elsewhere"));
        tabs->setViewControllers({std::make_shared<platform::UINavigationController>(search), other});
        show(tabs);
        searchFor("Lumen");
        // The controller and its view are held from before the screen is left, so the checks below
        // ask the search that was running, whichever controller the screen hands out later.
        auto shown = search->searchController();
        auto results = shown->view();
        // Without results in the window first, the later checks that they are gone would pass
        // without proving anything.
        ASSERT_TRUE(results->window());
        ASSERT_GT(search->multipeItemVC()->dataModel()->itemCount(), 0u);

        c.leave(*tabs);
        settle(0.5);
        EXPECT_FALSE(shown->isActive());
        EXPECT_FALSE(results->window()) << "the results view left the window";
        // The full title is looked for because the bare word "Lumen" may rightly be on screen as a
        // remembered search.
        EXPECT_EQ(screenText().find("Lumen one"), std::string::npos) << screenText();
        // Back on the search tab: the recent searches, the kept search first, and a fresh field.
        tabs->setSelectedIndex(0);
        settle(0.5);
        EXPECT_EQ(search->searchController()->searchBar()->text(), "");
        EXPECT_FALSE(search->tableView()->isHidden());
        ASSERT_FALSE(search->lastSearches().empty());
        EXPECT_EQ(search->lastSearches().front(), "Lumen");
    }
}

}  // namespace

}  // namespace kestrin::test
