#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/common/AdvancedTableViewController.h"

namespace kestrin {

class SectionCategoryInteractionController;

// A first screen of the backup export by category section: one row per
// visible section with its counts and size. A section without categories is
// refused; one without items, or of 15 MiB or more, asks before going on to
// the key screen ("createZip", nothing excluded). The sections are read
// afresh for every row and every choice. Main thread.
class BackupSectionChooser : public AdvancedTableViewController {
public:
    static constexpr const char* kHeader = "Choose the section you would like to backup";
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kCreateZipSegue = "createZip";
    static constexpr const char* kNoticeTitle = "Notice";
    static constexpr const char* kWarningTitle = "Warning";
    static constexpr const char* kNoCategoryMessage = "There is no data to save in this section";
    static constexpr const char* kNoItemMessage = "There is no item in this section. Do you want to do the backup anyway?";
    static constexpr const char* kLargeMessage =
        "The section you selected is going to create a large backup (%@).\nWe recommand you move large files like "
        "videos.\nIf you decide to go on, be aware that the backup generation may take a very long time";

    BackupSectionChooser();

    void viewDidLoad() override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;

protected:
    long numberOfRowsOfContent(platform::UITableView&, long) override;
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderOfContent(platform::UITableView&, long section) override;

private:
    static std::shared_ptr<SectionCategoryInteractionController> sectionAtRow(long row);
    // An alert with "OK" (deselects) alone, or "Cancel" (deselects) and "Continue" (goes on).
    void ask(const char* title, const std::string& message, const platform::NSIndexPath& indexPath, bool canContinue);
    void deselect(const platform::NSIndexPath& indexPath);
};

}  // namespace kestrin
