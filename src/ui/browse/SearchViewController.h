#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UISearchBarDelegate.h"
#include "platform/uikit/UISearchControllerDelegate.h"
#include "platform/uikit/UISearchResultsUpdating.h"
#include "platform/uikit/UITableViewController.h"

namespace platform {
class NotificationObserver;
class UISearchController;
}  // namespace platform

namespace kestrin {

class MultipleItemViewController;

// The search over every item of the open safe: a search field in the
// navigation bar and, while it is empty, the recent searches (newest first).
// Typed text shows its results in an item container laid over the screen,
// forced to the search display mode and the search view. A search is
// remembered only when it found something and has at least 2 characters;
// thumbnail drawing waits while the field is edited. Leaving the tab, the
// bar's cancel button and locking the vault end the search. Recent searches
// are stored encrypted and never logged. Main thread.
class SearchViewController : public platform::UITableViewController,
                             public platform::UISearchResultsUpdating,
                             public platform::UISearchControllerDelegate,
                             public platform::UISearchBarDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "SearchViewController";
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr const char* kTitle = "Search";

    // Registers the scene in the main storyboard (again, replacing it).
    static void registerStoryboard();

    SearchViewController();
    ~SearchViewController() override;

    void viewDidLoad() override;
    // Leaving for another tab ends the search: its results never stay over the other tabs.
    void viewDidDisappear(bool animated) override;

    const std::vector<std::string>& lastSearches() const { return lastSearches_; }
    const std::shared_ptr<platform::UISearchController>& searchController() const { return searchController_; }
    // The results container of the current search controller.
    const std::shared_ptr<MultipleItemViewController>& multipeItemVC() const { return results_; }
    bool isPresented() const { return isPresented_; }

    // A new search controller with a new results container.
    void initSearchController();
    // Ends the search in progress (results removed, a fresh search controller
    // made); nothing happens when none is active.
    void endSearch();
    // Remembers the text when the results hold at least one item.
    void savePossibleSearch(const std::string& text);
    void updateNavigationBarAnimated(bool animated);

    // ---- Table ----
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;
    bool tableViewCanEditRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return true; }
    void tableViewCommitEditingStyleForRowAtIndexPath(platform::UITableView& tableView,
                                                      platform::UITableViewCellEditingStyle style,
                                                      const platform::NSIndexPath& path) override;

    // ---- Search controller ----
    void updateSearchResultsForSearchController(platform::UISearchController& controller) override;
    void willPresentSearchController(platform::UISearchController& controller) override;
    void didPresentSearchController(platform::UISearchController& controller) override;
    void willDismissSearchController(platform::UISearchController& controller) override;
    void didDismissSearchController(platform::UISearchController& controller) override;
    void searchBarTextDidBeginEditing(platform::UISearchBar& bar) override;
    void searchBarTextDidEndEditing(platform::UISearchBar& bar) override;
    // The keyboard's search key ends the typing: the search is kept as it ends.
    void searchBarSearchButtonClicked(platform::UISearchBar& bar) override;

private:
    // Gives the strip under the status bar the navigation bar's colour while the results show.
    void fillStatusBarStrip();
    std::string searchText() const;
    bool isEditingText() const;

    std::shared_ptr<platform::UISearchController> searchController_;
    std::shared_ptr<MultipleItemViewController> results_;
    std::vector<std::string> lastSearches_;
    std::shared_ptr<platform::NotificationObserver> tintObserver_;
    std::shared_ptr<platform::NotificationObserver> lockObserver_;
    bool isPresented_ = false;
    bool editingText_ = false;
};

}  // namespace kestrin
