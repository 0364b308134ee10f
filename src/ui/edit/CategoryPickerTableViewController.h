#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UITableViewController.h"

namespace platform {
class UIBarButtonItem;
class UINavigationController;
}  // namespace platform

namespace kestrin {

class CategoryInteractionController;
class CategoryPickerTableViewControllerDelegate;
class CategoryTotalsCache;
class SectionCategoryDataSource;

// The list of the open vault's categories (the decoy vault's while it is
// open; no smart views) from which the user picks: the one chooser of
// categories of the app. It only reports; the caller moves, copies, imports
// or excludes, and closes the picker.
//
// Single selection (default): a tap reports the category once, to the
// delegate and then to the selected block; any category may be chosen, the
// current one included (a caller that must refuse it checks). Multiple
// selection: taps tick and untick categories, a toolbar counts their items
// and bytes, and the ticked identifiers go to the delegate each time the
// view is about to disappear. Item counts and sizes are worked out off the
// main queue, once per category while the picker lives. Main thread only.
class CategoryPickerTableViewController : public platform::UITableViewController {
public:
    using CategoryIC = std::shared_ptr<CategoryInteractionController>;
    using SelectedBlock = std::function<void(CategoryPickerTableViewController& picker, const CategoryIC& category)>;
    using CancelBlock = std::function<void(CategoryPickerTableViewController& picker)>;

    static constexpr const char* kStoryboardName = "CategoryPicker";
    static constexpr const char* kStoryboardIdentifier = "CategoryPicker";
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr const char* kExcludedItemsFormat = "%i excluded items (%@)";

    // Registers the storyboard "CategoryPicker" (scene "CategoryPicker").
    static void registerStoryboard();
    // A new picker from the storyboard (which it registers).
    static std::shared_ptr<CategoryPickerTableViewController> pickerController();
    // A new picker as the root of a new navigation controller.
    static std::shared_ptr<platform::UINavigationController> navController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- Set by the caller before showing the picker ----
    // The screen's title; none keeps the scene's own.
    void setCategoryPickerTitle(std::optional<std::string> title) { categoryPickerTitle_ = std::move(title); }
    void setDelegate(const std::weak_ptr<CategoryPickerTableViewControllerDelegate>& d) { delegate_ = d; }
    void setSelectedBlock(SelectedBlock block) { selectedBlock_ = std::move(block); }
    void setCancelBlock(CancelBlock block) { cancelBlock_ = std::move(block); }
    // The category the items come from: marked and tinted in single selection, tinted in both.
    void setCurrentCatIC(CategoryIC category) { currentCatIC_ = std::move(category); }
    const CategoryIC& currentCatIC() const { return currentCatIC_; }
    void setIsMultipleSelectionAllowed(bool allowed) { isMultipleSelectionAllowed_ = allowed; }
    bool isMultipleSelectionAllowed() const { return isMultipleSelectionAllowed_; }
    // The ticked identifiers; an empty list is made when the view loads without one.
    void setSelectedCatICsIDs(std::optional<std::vector<std::string>> ids) { selectedCatICsIDs_ = std::move(ids); }
    const std::optional<std::vector<std::string>>& selectedCatICsIDs() const { return selectedCatICsIDs_; }
    void setShowCategoriesSize(bool show) { showCategoriesSize_ = show; }
    // Multiple selection: the totals of the ticked categories, starting from the caller's values.
    void setSelectedItemsCount(int64_t count) { selectedItemsCount_ = count; }
    int64_t selectedItemsCount() const { return selectedItemsCount_; }
    void setSelectedItemsTotalSize(int64_t bytes) { selectedItemsTotalSize_ = bytes; }
    int64_t selectedItemsTotalSize() const { return selectedItemsTotalSize_; }
    // Where counts and sizes come from; a cache over the file system unless
    // replaced before the view loads.
    void setTotalsCache(std::shared_ptr<CategoryTotalsCache> cache) { totals_ = std::move(cache); }
    const std::shared_ptr<CategoryTotalsCache>& totalsCache() const { return totals_; }

    // ---- State ----
    const std::shared_ptr<SectionCategoryDataSource>& dataSource() const { return dataSource_; }
    // The listed categories (the data source's first section), in its order.
    std::vector<CategoryIC> allCatICs() const;
    // The same list (kept for the item lists' batch move).
    std::vector<CategoryIC> categories() const { return allCatICs(); }
    // The toolbar's middle item (multiple selection), null before the view loads.
    const std::shared_ptr<platform::UIBarButtonItem>& toolbarLabel() const { return toolbarLabel_; }

    // Cancel: the cancel block, else the picker dismisses itself.
    void cancelButtonPressed();
    // Shows, hides and fills the toolbar from the totals.
    void updateToolbarInfo();

    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& path) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                            const platform::NSIndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;

    bool shouldAutorotate() override;
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;

private:
    bool isCurrent(const CategoryIC& category) const;
    bool isTicked(const std::string& catID) const;
    // Adds (sign +1) or takes away (-1) a category's totals, now when they are
    // known, else when they arrive.
    void applyTotals(const std::string& catID, int sign);
    void totalsArrived(const std::string& catID);
    void reloadRowOfCategory(const std::string& catID);

    std::optional<std::string> categoryPickerTitle_;
    std::weak_ptr<CategoryPickerTableViewControllerDelegate> delegate_;
    SelectedBlock selectedBlock_;
    CancelBlock cancelBlock_;
    CategoryIC currentCatIC_;
    bool isMultipleSelectionAllowed_ = false;
    std::optional<std::vector<std::string>> selectedCatICsIDs_;
    bool showCategoriesSize_ = false;
    int64_t selectedItemsCount_ = 0;
    int64_t selectedItemsTotalSize_ = 0;
    std::shared_ptr<SectionCategoryDataSource> dataSource_;
    std::shared_ptr<CategoryTotalsCache> totals_;
    // Ticks and unticks whose category's totals had not arrived yet: the net sign per category.
    std::map<std::string, int> waitingTotals_;
    std::shared_ptr<platform::UIBarButtonItem> toolbarLabel_;
};

}  // namespace kestrin
