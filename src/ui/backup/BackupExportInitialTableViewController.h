/*
 * Declares a two-section table screen that keeps running totals for the vault and for the excluded
 * part. Loading the view sets the first pair, the picker's callback sets the second, and the
 * summary shows the difference.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/NSAttributedString.h"
#include "ui/common/AdvancedTableViewController.h"
#include "ui/edit/CategoryPickerTableViewControllerDelegate.h"

namespace platform {
class UILabel;
class UITableViewCell;
}  // namespace platform

namespace kestrin {

// The first screen of a backup export: how many items and bytes will be
// backed up, and which categories are left out (chosen in the category
// picker's multiple selection). Next refuses an empty vault and a vault whose
// every item is excluded, else leads to the key screen with the exclusions.
// Main thread.
class BackupExportInitialTableViewController : public AdvancedTableViewController,
                                               public CategoryPickerTableViewControllerDelegate {
public:
    // "%i" takes the count and "%@" the size, in two separate passes. The " (" between them marks
    // the end of the bold phrase, so keep it when changing the text.
    static constexpr const char* kSummaryFormat = "%i items (%@)\nwill be backed up";
    static constexpr const char* kExcludedFormat = "%i items";
    static constexpr const char* kNone = "None";
    static constexpr const char* kOptionsHeader = "Options";
    static constexpr const char* kExcludeTitle = "Exclude";
    static constexpr const char* kNoDataMessage = "There is no data to back up in your safe.";
    static constexpr const char* kAllExcludedMessage =
        "The backup cannot be done because all the items have been excluded.";
    static constexpr double kCountPhraseFontSize = 17;

    BackupExportInitialTableViewController();

    // A new first screen from the storyboard.
    static std::shared_ptr<BackupExportInitialTableViewController> controller();

    // Whole vault, counted when the view loads and not updated by the picker.
    int64_t initialItemsCount = 0;
    int64_t initialItemsSize = 0;
    // Excluded part, which must be counted over the same categories as the totals above. Otherwise
    // the difference shown would be wrong and the check for a fully excluded vault would miss.
    int64_t excludedItemsCount = 0;
    int64_t excludedItemsSize = 0;
    // Identifiers as the picker returned them, with their case unchanged; lowercasing happens only
    // while counting.
    std::vector<std::string> selectedCatICsIDs;
    const std::shared_ptr<platform::UITableViewCell>& excludedDataCell() const { return excludedDataCell_; }
    std::shared_ptr<platform::UILabel> excludedDataDetailLabel() const;
    const std::shared_ptr<platform::UILabel>& summaryLabel() const { return summaryLabel_; }

    void nextButtonPressed();
    void cancelButtonPressed();
    void initItemsInfo();
    platform::NSAttributedString exportedDataExplanationMessage() const;
    void updateSummaryMessage();
    void updateExcludedItemsDetailMessage();
    void showCategoriesSelector();

    // Empty because the picker is opened for multiple selection here, and the choice is taken from
    // the list callback below.
    void categoryPickerControllerDidSelectCategory(CategoryPickerTableViewController&,
                                                   const std::shared_ptr<CategoryInteractionController>&) override {}
    void categoryPickerControllerDidSelectCategories(CategoryPickerTableViewController& picker,
                                                     const std::vector<std::string>& categoryIDs) override;

    void viewDidLoad() override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;

protected:
    long numberOfSectionsOfContent(platform::UITableView&) override { return 2; }
    // One row in each of the two sections: the exclusion row, then the summary.
    long numberOfRowsOfContent(platform::UITableView&, long) override { return 1; }
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderOfContent(platform::UITableView&, long section) override;

private:
    // Created in viewDidLoad and kept, so labels can be changed in place without asking the table
    // for its cells.
    std::shared_ptr<platform::UITableViewCell> excludedDataCell_;
    std::shared_ptr<platform::UITableViewCell> summaryCell_;
    // The summary cell's own text label, null until the view has loaded.
    std::shared_ptr<platform::UILabel> summaryLabel_;
};

}  // namespace kestrin
