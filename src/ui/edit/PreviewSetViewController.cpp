/*
 * Lists template sets in grouped sections and leads from them, or from a search, to the item
 * editor. Loading the view builds one group per section in dataContent_, and the table callbacks
 * read it through setsOf and setAt, which tolerate paths outside the data. Choosing a set pushes a
 * PreviewViewController for it. A second PreviewViewController serves as the search results: this
 * list passes it the typed text, and it passes a chosen template back here as the delegate. Both
 * routes carry the same creation context on to the editor.
 */
#include "ui/edit/PreviewSetViewController.h"

#include "items/templates/PREVIEW_SET+IC.h"
#include "items/templates/PreviewFactory.h"
#include "items/templates/PreviewSetContext.h"
#include "media/iOSMacImage.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UISearchController.h"
#include "platform/uikit/UITableView.h"
#include "settings/UIFont+kestrin.h"
#include "store/PREVIEW_SET.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/UIImageView+Colors.h"
#include "ui/edit/PreviewViewController.h"

namespace kestrin {

namespace {

// The group kinds in the order the list shows them.
constexpr int32_t kGroupOrder[] = {1, 0, 2};

}  // namespace

PreviewSetViewController::PreviewSetViewController()
    : platform::UITableViewController(platform::UITableViewStyle::Grouped) {}

PreviewSetViewController::~PreviewSetViewController() = default;

// Rebuilds the groups in the order of kGroupOrder, so a table section is an index into that array:
// section 0 shows kind 1, section 1 kind 0. The table is not reloaded here; a caller that
// refreshes after the first display must do that itself.
void PreviewSetViewController::refreshData() {
    dataContent_.clear();
    const auto templates = PreviewFactory::sharedInstance();
    for (int32_t kind : kGroupOrder) dataContent_.push_back(PreviewSetContext::previewSetContext(kind, templates));
}

// Null until viewDidLoad has made the search controller, so callers must test the result.
std::shared_ptr<PreviewViewController> PreviewSetViewController::searchResults() const {
    return searchController_
               ? std::dynamic_pointer_cast<PreviewViewController>(searchController_->searchResultsController())
               : nullptr;
}

void PreviewSetViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    setTitle(platform::NSLocalizedString(kTitle));
    // The cell class must be registered before the table asks for a cell, because the cell method
    // dequeues by index path, which requires a registered identifier.
    tableView()->registerClass<platform::UITableViewCell>(kCellIdentifier);
    refreshData();
    initSearchController();
}

// Wires the search in both directions: this list hears of text changes as the updater, and of
// chosen templates as the searching delegate. The results controller must exist first, since the
// search controller is built around it.
void PreviewSetViewController::initSearchController() {
    auto results = std::make_shared<PreviewViewController>();
    // The context is handed over as it stands now. The results use it only when their delegate is
    // gone; otherwise the editor gets this list's context at the time of the choice.
    results->setCreationContext(creationContext_);
    // The results keep this delegate as a weak pointer, so they do not keep alive the list that
    // owns them through the search controller.
    results->setSearchingDelegate(std::static_pointer_cast<PreviewViewControllerDelegate>(
        sharedAs<PreviewSetViewController>()));
    searchController_ = std::make_shared<platform::UISearchController>(results);
    searchController_->setSearchResultsUpdater(sharedAs<PreviewSetViewController>());
    searchController_->setDelegate(sharedAs<PreviewSetViewController>());
    searchController_->dimsBackgroundDuringPresentation = false;
    searchController_->searchBar()->setPlaceholder(platform::NSLocalizedString("Search a Template"));
    tableView()->setTableHeaderView(searchController_->searchBar());
    // Makes UIKit present the search results within this controller rather than over one further
    // up the hierarchy.
    setDefinesPresentationContext(true);
}

platform::UIInterfaceOrientationMask PreviewSetViewController::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskPortrait;
}

const std::vector<std::shared_ptr<PREVIEW_SET>>& PreviewSetViewController::setsOf(long section) const {
    // Static, so that the empty answer can be returned by reference and stays valid after the
    // call.
    static const std::vector<std::shared_ptr<PREVIEW_SET>> none;
    if (section < 0 || section >= static_cast<long>(dataContent_.size())) return none;
    const auto& sets = dataContent_[static_cast<size_t>(section)]->previewSets();
    return sets ? *sets : none;
}

// Both the section and the row are checked, so a stale or negative path gives null instead of
// reading past the end. In a section of 3 sets, rows 0 to 2 are valid.
std::shared_ptr<PREVIEW_SET> PreviewSetViewController::setAt(const platform::NSIndexPath& path) const {
    const auto& sets = setsOf(path.section);
    if (path.row < 0 || path.row >= static_cast<long>(sets.size())) return nullptr;
    return sets[static_cast<size_t>(path.row)];
}

long PreviewSetViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return static_cast<long>(dataContent_.size());
}

long PreviewSetViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    return static_cast<long>(setsOf(section).size());
}

std::optional<std::string> PreviewSetViewController::tableViewTitleForHeaderInSection(platform::UITableView&,
                                                                                      long section) {
    if (section < 0 || section >= static_cast<long>(dataContent_.size())) return std::nullopt;
    return dataContent_[static_cast<size_t>(section)]->localizedTitle();
}

std::shared_ptr<platform::UITableViewCell> PreviewSetViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifierForIndexPath(kCellIdentifier, path);
    auto set = setAt(path);
    // A path with no set still has to return a cell, so the dequeued one goes back without being
    // filled in.
    if (!set) return cell;
    cell->textLabel()->setBackgroundColor(platform::UIColor::clearColor());
    cell->textLabel()->setFont(customBody());
    cell->textLabel()->setText(IC::title(*set));
    cell->imageView()->setImage(iOSMacImage::imageNamed(set->ICON().value_or("")));
    Colors::colorWith(cell->imageView(), AppearanceManager::sharedInstance()->mainTintColor());
    cell->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void PreviewSetViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                               const platform::NSIndexPath& path) {
    tableView.deselectRowAtIndexPath(path, true);
    showTemplateSet(path, false);
}

// Does nothing when the row has no set or this list is in no navigation stack. The set and the
// mode go in before the push, because the pushed controller reads its set once, when its view
// loads.
void PreviewSetViewController::showTemplateSet(const platform::NSIndexPath& path, bool configMode) {
    auto set = setAt(path);
    auto navigation = navigationController();
    if (!set || !navigation) return;
    auto templates = std::make_shared<PreviewViewController>();
    templates->setPreviewSet(set);
    // Configuration mode gets no creation context, since a choice there exports the template and
    // opens no editor.
    if (configMode)
        templates->setConfigMode(true);
    else
        templates->setCreationContext(creationContext_);
    navigation->pushViewController(templates, true);
}

// Runs on each change of the search; empty text clears the results.
void PreviewSetViewController::updateSearchResultsForSearchController(platform::UISearchController& controller) {
    if (auto results = searchResults()) results->refreshDataWithSearchText(controller.searchBar()->text());
}

// Paired with willDismissSearchController: the bar is translucent only while the search is shown,
// and is set back to opaque on closing.
void PreviewSetViewController::willPresentSearchController(platform::UISearchController&) {
    if (auto navigation = navigationController()) navigation->navigationBar()->setTranslucent(true);
}

void PreviewSetViewController::willDismissSearchController(platform::UISearchController&) {
    if (auto navigation = navigationController()) navigation->navigationBar()->setTranslucent(false);
}

// Receives a template chosen in the search results and opens the editor from here, because the
// results are shown by the search controller and are not on the navigation stack.
void PreviewSetViewController::PreviewViewControllerDidSelectItemIC(
    PreviewViewController&, const std::shared_ptr<ItemInterationController>& templateIC) {
    auto editor = ItemEditTableViewController::instantiateFromStoryboard();
    auto navigation = navigationController();
    // Tested before the search is closed, so that when no editor can be pushed the user keeps the
    // search and its results.
    if (!editor || !navigation) return;
    editor->setCreationContext(creationContext_);
    editor->setTemplaceIC(templateIC);
    // The editor goes on this list's stack, under the search, which closes.
    if (searchController_ && searchController_->isActive()) searchController_->setActive(false);
    navigation->pushViewController(editor, true);
}

}  // namespace kestrin
