#pragma once

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UITableViewController.h"
#include "ui/browse/MultipleItemViewControllerProtocol.h"
#include "ui/common/ZoomInOutAnimatorControllerSource.h"

namespace kestrin {

class ItemListViewCell;

// The list child of the item container: one table row per item of the
// container's dataModel, section titles from its sections. A row shows the
// item's list card, its title (masked while its protected category is closed)
// and the display mode's second line; in a mode without one, its URL, login
// and password strength with their small menus. Rows offer swipe actions
// (Delete, More, Share; Open on a tablet), an accessory button that opens the
// item's document or web site, and selection in editing mode. Everything is
// handed back to the container. Main thread only.
class ItemListViewController : public platform::UITableViewController,
                               public MultipleItemViewControllerProtocol,
                               public ZoomInOutAnimatorControllerSource {
public:
    static constexpr const char* kStoryboardIdentifier = "ItemListViewController";
    static constexpr const char* kCellWithSubtitle = "CellWithSubtitle";
    static constexpr const char* kCellWithSubtitleNoDetail = "CellWithSubtitleNoDetail";
    static constexpr const char* kCopiedMessage = "Copied";

    void viewDidLoad() override;
    // The item's card in its row, in this screen's view (which follows the
    // row's swipe and the table's scrolling); the whole list when the row is
    // not on screen.
    ZoomingViewInfo zoomingViewInfoForItemId(const std::string& itemID) override;

    // ---- The container's seam ----
    std::shared_ptr<platform::UIViewController> childViewController() override {
        return std::static_pointer_cast<platform::UIViewController>(shared_from_this());
    }
    void refreshData() override;
    void reloadItemAtIndexPaths(const std::vector<IndexPath>& paths) override;
    void scrollAtIndexPathAnimated(const std::optional<IndexPath>& path, bool animated) override;
    void selectButtonPressed(const platform::UISender& sender) override;
    void removeItemsAtIndexPathsAndSections(const std::vector<IndexPath>& paths, const std::set<size_t>& sections,
                                            Completion completion) override;
    void insertItemsAtIndexPaths(const std::vector<IndexPath>& paths, Completion completion) override;
    void insertSectionAtIndexSet(const std::set<size_t>& sections, Completion completion) override;
    platform::CGPoint currentOffset() override;
    void setScrollingOffset(platform::CGPoint offset) override;
    std::shared_ptr<platform::UIView> sourceViewForForceTouchRegistration() override;
    std::shared_ptr<platform::UIViewController> controllerDelegateForForceTouchRegistration() override {
        return childViewController();
    }
    void setChildEditing(bool editing) override { setEditing(editing, true); }

    // ---- Table ----
    long numberOfSectionsInTableView(platform::UITableView& tableView) override;
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::UITableView& tableView,
                                                                long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                              const IndexPath& path) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView, const IndexPath& path) override;
    bool tableViewCanEditRowAtIndexPath(platform::UITableView& tableView, const IndexPath& path) override;
    bool tableViewCanMoveRowAtIndexPath(platform::UITableView& tableView, const IndexPath& path) override;
    void tableViewMoveRowAtIndexPathToIndexPath(platform::UITableView& tableView, const IndexPath& from,
                                                const IndexPath& to) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const IndexPath& path) override;
    void tableViewDidDeselectRowAtIndexPath(platform::UITableView& tableView, const IndexPath& path) override;
    std::vector<std::shared_ptr<platform::UITableViewRowAction>> tableViewEditActionsForRowAtIndexPath(
        platform::UITableView& tableView, const IndexPath& path) override;

    // Whether the row may be swiped: its item is readable now.
    bool canSwipeRowAtIndexPath(const IndexPath& path);

    // ---- Row buttons (sent by the cells) ----
    void accessoryButton(ItemListViewCell& cell);
    void urlButton(ItemListViewCell& cell);
    void loginButton(ItemListViewCell& cell);
    void passwordButton(ItemListViewCell& cell);
    // Reveals a masked secured second line (password strength mode) for the row.
    void revealSecondaryInformation(const IndexPath& path);

    const std::optional<IndexPath>& currentlyOpenDocPath() const { return currentlyOpenDocPath_; }

private:
    std::optional<IndexPath> indexPathForCell(ItemListViewCell& cell);
    void copyText(const std::string& text);

    std::optional<IndexPath> currentlyOpenDocPath_;
    std::set<IndexPath> revealedRows_;
};

}  // namespace kestrin
