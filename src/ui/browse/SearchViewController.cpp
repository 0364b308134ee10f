/*
 * Runs the search screen: a table of recent searches, with a search bar in the navigation bar and
 * a separate container for the results. Typed text, or the text of a tapped recent search, goes
 * through updateSearchResultsForSearchController to that container, and the table hides while
 * there is text. When editing ends or the search closes, a text that found something joins the
 * recent searches. Each dismissal builds a new search controller and results container, so both
 * members change during the life of the screen and callbacks may still come from the old
 * controller.
 */
#include "ui/browse/SearchViewController.h"

#include <algorithm>

#include "common/DoorNotifications.h"
#include "common/SystemVersionManager.h"
#include "items/ItemStatusManager.h"
#include "items/SearchModel.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UISearchController.h"
#include "platform/uikit/UISplitViewController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "ui/browse/BrowseAppearance.h"
#include "ui/browse/DetailViewSectionModel.h"
#include "ui/browse/DisplayModeFactory.h"
#include "ui/browse/MultipleItemViewController.h"
#include "ui/browse/StoryboardNames.h"
#include "ui/common/AppearanceManager.h"

namespace kestrin {

namespace {
constexpr double kSearchBarHeight = 44;
// The navigation bar's own colour when no tint is set.
const platform::UIColor kBarColor{0.97, 0.97, 0.97, 1};
}  // namespace

// Has to run before the storyboard is asked for this identifier.
void SearchViewController::registerStoryboard() {
    platform::UIStoryboard::registerScene(kMainStoryboard, kStoryboardIdentifier, [](platform::UIStoryboard&) {
        return std::make_shared<SearchViewController>();
    });
}

SearchViewController::SearchViewController() = default;

SearchViewController::~SearchViewController() = default;

void SearchViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    setTitle(platform::NSLocalizedString(kTitle));
    tableView()->registerClass<platform::UITableViewCell>(kCellIdentifier);
    lastSearches_ = SearchModel::searchModel()->lastSearches();
    initSearchController();
    if (SystemVersionManager::isIpad()) {
        if (auto split = splitViewController()) navigationItem()->setLeftBarButtonItems({split->displayModeButtonItem()});
        tableView()->setBackgroundColor(platform::UIColor::clearColor());
    }
    // The notification center keeps the blocks, so they hold the screen weakly; a strong reference
    // would keep it alive through its own observers.
    std::weak_ptr<SearchViewController> weak = sharedAs<SearchViewController>();
    tintObserver_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        kUpdateTintColorNotification, nullptr, [weak](const platform::NSNotification&) {
            // Cells take the tint color when they are filled, so a new tint shows only after a
            // reload.
            if (auto self = weak.lock(); self && self->isViewLoaded()) self->tableView()->reloadData();
        });
    // The results of a search never outlive the vault's opening.
    lockObserver_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        kLockDoorWillCloseNotification, nullptr, [weak](const platform::NSNotification&) {
            if (auto self = weak.lock()) self->endSearch();
        });
}

void SearchViewController::viewDidDisappear(bool animated) {
    platform::UITableViewController::viewDidDisappear(animated);
    // Pushing an item over the results keeps them; another tab ends the search.
    auto tabs = tabBarController();
    if (!tabs) return;
    // The tab controller knows the navigation controller around this screen, not the screen
    // itself, so that is what gets compared. Without one, the screen stands for itself.
    std::shared_ptr<platform::UIViewController> own = navigationController();
    if (!own) own = sharedAs<platform::UIViewController>();
    if (tabs->selectedViewController() != own) endSearch();
}

void SearchViewController::endSearch() {
    if (!searchController_ || !searchController_->isActive()) return;
    // The local pointer keeps the controller alive: deactivating it leads to
    // didDismissSearchController, which puts a new one into searchController_. The field gives up
    // the focus first, so the end of editing is handled while the text is still there.
    auto controller = searchController_;
    controller->searchBar()->resignFirstResponder();
    controller->setActive(false);
}

// Called on loading and again after every dismissal. If the storyboard yields no results
// container, results_ stays null, which is why its other uses test it first.
void SearchViewController::initSearchController() {
    auto storyboard = platform::UIStoryboard::storyboardWithName(kMainStoryboard);
    results_ = std::dynamic_pointer_cast<MultipleItemViewController>(
        storyboard ? storyboard->instantiateViewControllerWithIdentifier(MultipleItemViewController::kStoryboardIdentifier)
                   : nullptr);
    if (results_) {
        // The container is set up as a search view before the search controller receives it.
        results_->setOverrideDisplay(DisplayModeFactory::modeForActiveSearch());
        results_->setSmartViewType(MultipleItemViewController::kSmartViewSearch);
        results_->setExtendedLayoutIncludesOpaqueBars(true);
        results_->setEdgesForExtendedLayout(platform::UIRectEdgeAll);
    }
    searchController_ = std::make_shared<platform::UISearchController>(results_);
    searchController_->hidesNavigationBarDuringPresentation = false;
    auto self = sharedAs<SearchViewController>();
    searchController_->setSearchResultsUpdater(self);
    searchController_->setDelegate(self);
    if (SystemVersionManager::isIpad()) {
        searchController_->dimsBackgroundDuringPresentation = false;
        setEdgesForExtendedLayout(platform::UIRectEdgeLeft | platform::UIRectEdgeRight);
    }
    auto bar = searchController_->searchBar();
    const auto frame = bar->frame();
    bar->setFrame({frame.origin, {frame.size.width, kSearchBarHeight}});
    bar->setShowsCancelButton(false, false);
    // The field is there to be tapped from the start, with its hint.
    bar->setPlaceholder(platform::NSLocalizedString("Search"));
    bar->setDelegate(self);
    navigationItem()->setTitleView(bar);
    // In UIKit this makes the results appear within this screen instead of over an outer one, so
    // an item pushed from them can cover them.
    setDefinesPresentationContext(true);
}

std::string SearchViewController::searchText() const {
    return searchController_ ? searchController_->searchBar()->text() : std::string();
}

bool SearchViewController::isEditingText() const { return editingText_; }

// ---- Table ----

long SearchViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long) {
    return static_cast<long>(lastSearches_.size());
}

std::shared_ptr<platform::UITableViewCell> SearchViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& table, const platform::NSIndexPath& path) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, kCellIdentifier);
    // A row beyond the list gets a cell without further setup instead of reading past the end.
    if (path.row < 0 || path.row >= static_cast<long>(lastSearches_.size())) return cell;
    cell->textLabel()->setFont(BrowseAppearance::bodyFont());
    cell->textLabel()->setTextColor(BrowseAppearance::mainTintColor());
    cell->textLabel()->setText(lastSearches_[static_cast<size_t>(path.row)]);
    if (SystemVersionManager::isIpad()) cell->setBackgroundColor(platform::UIColor::clearColor());
    return cell;
}

void SearchViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& table,
                                                            const platform::NSIndexPath& path) {
    table.deselectRowAtIndexPath(path, false);
    if (path.row < 0 || path.row >= static_cast<long>(lastSearches_.size())) return;
    // The text is set before the search becomes active. The update is then called directly, so the
    // results get the text without waiting for the controller to report it.
    searchController_->searchBar()->setText(lastSearches_[static_cast<size_t>(path.row)]);
    searchController_->setActive(true);
    updateSearchResultsForSearchController(*searchController_);
}

void SearchViewController::tableViewCommitEditingStyleForRowAtIndexPath(platform::UITableView& table,
                                                                        platform::UITableViewCellEditingStyle style,
                                                                        const platform::NSIndexPath& path) {
    if (style != platform::UITableViewCellEditingStyle::Delete) return;
    if (path.row < 0 || path.row >= static_cast<long>(lastSearches_.size())) return;
    if (auto cell = table.cellForRowAtIndexPath(path)) cell->setEditing(false, true);
    // The list has to shrink before the row is deleted: the table asks for the row count again and
    // expects one less, for example 4 after deleting one of 5.
    lastSearches_ = SearchModel::searchModel()->lastSearchesWithoutSearch(lastSearches_[static_cast<size_t>(path.row)]);
    table.deleteRowsAtIndexPaths({path}, platform::UITableViewRowAnimation::Fade);
}

// ---- Search controller ----

void SearchViewController::updateSearchResultsForSearchController(platform::UISearchController& controller) {
    // A dismissed controller reports once more after its successor was made.
    if (&controller != searchController_.get()) return;
    const std::string text = controller.searchBar()->text();
    if (isViewLoaded()) tableView()->setHidden(!text.empty());
    if (!text.empty()) fillStatusBarStrip();
    // Emptying the field during a search passes "no text" on to the results. Once the dismissal
    // has begun, isPresented_ is false and an empty text stops here; didDismissSearchController
    // clears the results itself.
    if (!isPresented_ && text.empty()) return;
    // Peek and pop has no pressure-sensitive screen here: nothing to register.
    if (results_) results_->setSearchingText(text.empty() ? std::nullopt : std::optional<std::string>(text));
}

void SearchViewController::fillStatusBarStrip() {
    // With the recent searches hidden and the results under the search bar,
    // nothing of this screen is left under the status bar: the navigation
    // controller's view shows there and takes the bar's colour, as a bar that
    // reaches up behind the status bar would. A tablet's clear screens keep
    // the split view's background.
    auto navigation = navigationController();
    // A background color that is already set is kept, so the fill happens at most once for a
    // navigation view that keeps its color.
    if (!navigation || SystemVersionManager::isIpad() || navigation->view()->backgroundColor()) return;
    navigation->view()->setBackgroundColor(navigation->navigationBar()->barTintColor.value_or(kBarColor));
}

void SearchViewController::willPresentSearchController(platform::UISearchController&) {
    updateNavigationBarAnimated(true);
}

void SearchViewController::didPresentSearchController(platform::UISearchController& controller) {
    // Set before the update at the end of this method, which would otherwise ignore an empty text.
    isPresented_ = true;
    // The search bar lives in the navigation bar: the results start under it
    // instead of covering it.
    auto navigation = navigationController();
    auto results = controller.isViewLoaded() ? controller.view() : nullptr;
    if (navigation && results && results->superview() && !navigation->isNavigationBarHidden()) {
        const auto bar = navigation->navigationBar();
        // Both bars are converted to the coordinates of the results' superview, since frames from
        // different parents cannot be compared directly.
        const auto barFrame = bar->convertRectToView(bar->bounds(), results->superview().get());
        const double top = barFrame.origin.y + barFrame.size.height;
        auto frame = results->frame();
        // The top edge moves down while the bottom edge stays. With the bar ending at 88, a frame
        // at 0 with height 800 becomes one at 88 with height 712. A frame that already starts
        // lower is not moved.
        if (frame.origin.y < top) {
            frame.size.height = std::max(0.0, frame.origin.y + frame.size.height - top);
            frame.origin.y = top;
        }
        // Nor do they cover the tabs below.
        if (auto tabs = tabBarController(); tabs && tabs->tabBar() && !tabs->tabBar()->isHidden()) {
            const auto tabBar = tabs->tabBar();
            const auto tabFrame = tabBar->convertRectToView(tabBar->bounds(), results->superview().get());
            // The height is cut at the top of the tab bar: with that at 750, the 712 from a start
            // at 88 becomes 662. It does not fall below 0.
            frame.size.height = std::max(0.0, std::min(frame.size.height, tabFrame.origin.y - frame.origin.y));
        }
        results->setFrame(frame);
    }
    if (controller.searchBar()->text().empty()) updateSearchResultsForSearchController(controller);
}

void SearchViewController::willDismissSearchController(platform::UISearchController& controller) {
    // The flag falls first, so that an empty text reported during the dismissal is ignored. The
    // text is saved here while the results it found are still in place.
    isPresented_ = false;
    savePossibleSearch(controller.searchBar()->text());
    if (isViewLoaded()) tableView()->reloadData();
    navigationItem()->setRightBarButtonItem(nullptr, true);
}

void SearchViewController::didDismissSearchController(platform::UISearchController&) {
    // The old results are cleared before initSearchController, because afterwards results_ refers
    // to the new container.
    if (results_) results_->setSearchingText(std::nullopt);
    if (isViewLoaded()) tableView()->setHidden(false);
    initSearchController();
}

void SearchViewController::searchBarTextDidBeginEditing(platform::UISearchBar&) {
    editingText_ = true;
    // Taken for as long as the field is being edited; searchBarTextDidEndEditing gives it back, so
    // the two calls must stay paired.
    ItemStatusManager::sharedInstance()->lockItemForThumbnailGeneration(true);
    updateNavigationBarAnimated(true);
}

void SearchViewController::searchBarTextDidEndEditing(platform::UISearchBar& bar) {
    editingText_ = false;
    ItemStatusManager::sharedInstance()->lockItemForThumbnailGeneration(false);
    savePossibleSearch(bar.text());
    updateNavigationBarAnimated(true);
}

// Giving up the focus ends the editing, and that handler saves the search and brings up the Select
// button.
void SearchViewController::searchBarSearchButtonClicked(platform::UISearchBar& bar) { bar.resignFirstResponder(); }

void SearchViewController::savePossibleSearch(const std::string& text) {
    // Only a search whose results hold at least one item is remembered, so a mistyped word without
    // matches does not enter the list.
    if (!results_ || !results_->dataModel() || results_->dataModel()->itemCount() < 1) return;
    lastSearches_ = SearchModel::searchModel()->lastSearchesWithNewSearch(text);
    if (isViewLoaded()) tableView()->reloadData();
}

void SearchViewController::updateNavigationBarAnimated(bool animated) {
    // The results' selection button once editing has ended on a text.
    std::shared_ptr<platform::UIBarButtonItem> select;
    // Select appears only when there is text, the field is no longer being edited and a results
    // container exists. In every other case the pointer stays empty and an existing button is
    // removed.
    if (!isEditingText() && !searchText().empty() && results_) {
        select = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Select"),
                                                             platform::UIBarButtonItemStyle::Plain);
        // The button is held by the navigation item while results_ may be replaced after a
        // dismissal, so it refers to its container weakly and does nothing once that is gone.
        std::weak_ptr<MultipleItemViewController> weakResults = results_;
        select->setTargetAction(weakResults, "selectButtonPressed:", [weakResults](platform::UIBarButtonItem& sender) {
            if (auto results = weakResults.lock()) results->selectButtonPressed(sender.shared_from_this());
        });
    }
    // Setting "none" again would rebuild the bar and take the focus from the field.
    if (!select && navigationItem()->rightBarButtonItems().empty()) return;
    navigationItem()->setRightBarButtonItem(select, animated);
}

}  // namespace kestrin
