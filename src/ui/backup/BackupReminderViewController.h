#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/common/AdvancedTableViewController.h"

namespace platform {
class UITableViewCell;
}

namespace kestrin {

// The reminder that the data should be backed up ("backupReminder"): a
// header with the days since the last backup, a row that changes the period
// and a row that does what the left bar button does. Any row selected first
// records a backup, so the reminder is not due again before a full period.
// Main thread.
class BackupReminderViewController : public AdvancedTableViewController {
public:
    static constexpr const char* kImportantText = "Your data are important, please take the time to back them up.";
    static constexpr const char* kLastTimeFormat = "\nLast time you made a backup was %i days ago.";
    static constexpr const char* kChangeTitle = "Change reminder frequency";
    static constexpr const char* kCancelTitle = "Remind me later";
    static constexpr const char* kPickerTitle = "Backup Reminder";
    static constexpr const char* kPickerHeader = "How often would you like Kestrin to remind you to backup your data?";

    BackupReminderViewController();

    const std::shared_ptr<platform::UITableViewCell>& changeReminderCell() const { return changeReminderCell_; }
    const std::shared_ptr<platform::UITableViewCell>& cancelCell() const { return cancelCell_; }
    std::string headerText() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;

protected:
    long numberOfSectionsOfContent(platform::UITableView&) override { return 2; }
    long numberOfRowsOfContent(platform::UITableView&, long) override { return 1; }
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView&,
                                                             const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderOfContent(platform::UITableView&, long section) override;

private:
    std::shared_ptr<platform::UITableViewCell> changeReminderCell_;
    std::shared_ptr<platform::UITableViewCell> cancelCell_;
};

}  // namespace kestrin
