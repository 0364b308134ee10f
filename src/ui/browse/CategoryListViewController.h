#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSIndexPath.h"
#include "ui/browse/CategoryTableViewCell.h"
#include "ui/common/iPhoneIpadTableViewController.h"

namespace platform {
class NotificationObserver;
class UIActivityIndicatorView;
class UIBarButtonItem;
class UIButton;
class UIView;
}  // namespace platform

namespace kestrin {

class CategoryBadgeView;
class CategoryInteractionController;
class MultipleItemViewController;
class SectionCategoryDataSource;

// The table of everything the user can open: the categories of the open
// safe, then the smart views. A tap makes that category current and shows
// it in the item container: the container handed over as detail (the front
// of the side menu on a phone), or a new container (the search screen for
// the search view) in the split view's detail column on a tablet. In editing
// mode categories are deleted and reordered (and creating or editing one is
// asked of the category editor); smart-view rows never edit, move or swipe.
// Deletions and moves hold the touch screen and report a store failure in
// an alert. Category names never reach the log. Main thread.
class CategoryListViewController : public iPhoneIpadTableViewController, public CategoryTableViewCellDelegate {
public:
    using IndexPath = platform::NSIndexPath;
    using CategoryIC = std::shared_ptr<CategoryInteractionController>;

    static constexpr const char* kStoryboardIdentifier = "CategoryListViewController";
    static constexpr const char* kTitle = "categories";
    static constexpr const char* kDeleteFailedMessage = "The category could not be deleted.";
    static constexpr const char* kMoveFailedMessage = "The category could not be moved.";
    static constexpr double kDeleteDelay = 0.01;

    // Registers the scene in the main storyboard (again, replacing it).
    static void registerStoryboard();

    CategoryListViewController();
    ~CategoryListViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void setEditing(bool editing, bool animated) override;

    // ---- Data and selection ----
    const std::shared_ptr<SectionCategoryDataSource>& dataModel() const { return dataModel_; }
    // The item container that shows the selected category (phone: the front
    // of the side menu; tablet: the detail column's, null while the search
    // screen is shown there).
    const std::shared_ptr<MultipleItemViewController>& detailViewController() const { return detailViewController_; }
    void setDetailViewController(std::shared_ptr<MultipleItemViewController> detail) {
        detailViewController_ = std::move(detail);
    }
    // A new data source with smart views, the table reloaded, the current
    // category selected; with none and an unlocked vault, the first category opens.
    void refreshData();
    std::optional<IndexPath> currentCatIndex() const;
    bool isSmartViewAtIndexPath(const IndexPath& path) const;
    // Makes the category current and shows it.
    void setDetailViewControllerWithCategoryIC(const CategoryIC& category);

    // ---- Editing ----
    void editButtonPressed();
    void addButtonPressed();
    void setNavigationItemsForStatus(bool editing);
    // Asks the category editor for that category (none: a new one); while
    // the editor is not there, the request is logged and nothing opens.
    void editCategoryAtIndexPath(const std::optional<IndexPath>& path, const platform::UISender& sender);
    // Refused with the shared warning for a category that may not go; an
    // empty one goes at once; otherwise the user confirms first.
    void deleteActionWithWarningMessageAtIndexPath(const IndexPath& path);
    // Deletes the category; on success the closest one becomes current, on a
    // store failure nothing changes and an alert says so.
    void removeCategoryAtIndex(const IndexPath& path);
    void moveToClosestCategoryIfPossibleFromIndexPath(const IndexPath& path);
    // A spinner on the row and the touch screen held; kDeleteDelay later both
    // are released and the block runs with YES.
    void executeWithWaitingIndicatorAtIndex(std::function<void(bool)> block, const IndexPath& path);
    std::shared_ptr<platform::UIActivityIndicatorView> activityIndicatorForCell(
        const std::shared_ptr<platform::UITableViewCell>& cell);
    void cellDetailButtonDidSelect(const std::shared_ptr<CategoryTableViewCell>& cell) override;

    // ---- Look ----
    void setBlurry(bool blurry);
    void rootViewControllerWillBeDisplayedAsOverlay(bool overlay) { setBlurry(overlay); }
    void openSetting();
    void openiPadSettingsFromNotification();

    const std::shared_ptr<platform::UIBarButtonItem>& editButton() const { return editButton_; }
    const std::shared_ptr<platform::UIBarButtonItem>& doneButton() const { return doneButton_; }
    const std::shared_ptr<platform::UIBarButtonItem>& addButton() const { return addButton_; }
    const std::shared_ptr<platform::UIButton>& settingButton() const { return settingButton_; }
    const std::shared_ptr<CategoryBadgeView>& badgeContainerView() const { return badgeContainerView_; }

    // ---- Table ----
    long numberOfSectionsInTableView(platform::UITableView& tableView) override;
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                             const IndexPath& path) override;
    bool tableViewCanEditRowAtIndexPath(platform::UITableView& tableView, const IndexPath& path) override;
    bool tableViewCanMoveRowAtIndexPath(platform::UITableView& tableView, const IndexPath& path) override;
    IndexPath tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(platform::UITableView& tableView,
                                                                                 const IndexPath& from,
                                                                                 const IndexPath& proposed) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(platform::UITableView& tableView,
                                                      platform::UITableViewCellEditingStyle style,
                                                      const IndexPath& path) override;
    void tableViewMoveRowAtIndexPathToIndexPath(platform::UITableView& tableView, const IndexPath& from,
                                                const IndexPath& to) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const IndexPath& path) override;
    std::vector<std::shared_ptr<platform::UITableViewRowAction>> tableViewEditActionsForRowAtIndexPath(
        platform::UITableView& tableView, const IndexPath& path) override;
    void tableViewDidEndEditingRowAtIndexPath(platform::UITableView& tableView,
                                              const std::optional<IndexPath>& path) override;

private:
    void observeNotifications();
    void selectCurrentRow(bool animated, platform::UITableViewScrollPosition position);
    void showPhoneDetail(const CategoryIC& category);
    void showTabletDetail(const CategoryIC& category);
    void closeSideMenu();
    void moveSideMenuForEditing(bool editing);
    void showFailure(const std::string& message);
    void showWarningPreventingCurrentAction();
    void fillDetailText(CategoryTableViewCell& cell, CategoryInteractionController& category);

    std::shared_ptr<SectionCategoryDataSource> dataModel_;
    std::shared_ptr<MultipleItemViewController> detailViewController_;
    std::shared_ptr<platform::UIBarButtonItem> editButton_;
    std::shared_ptr<platform::UIBarButtonItem> doneButton_;
    std::shared_ptr<platform::UIBarButtonItem> addButton_;
    std::shared_ptr<platform::UIButton> settingButton_;
    std::shared_ptr<CategoryBadgeView> badgeContainerView_;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
    bool showSettingsFromNotif_ = false;
};

}  // namespace kestrin
