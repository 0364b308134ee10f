/*
 * Shows a backup reminder as a table with a row to change the frequency and a row to cancel, under
 * a header that can tell how many days ago the last backup was. The cells are made once in
 * viewDidLoad, and the frequency text is filled in on each appearance. A tap on either row first
 * calls TimePickerModel::backupDone(), then opens the picker or triggers the left bar button.
 */
#include "ui/backup/BackupReminderViewController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/TimePickerModel.h"
#include "settings/UIFont+kestrin.h"
#include "ui/settings/TimePickerController.h"

namespace kestrin {

BackupReminderViewController::BackupReminderViewController()
    : AdvancedTableViewController(platform::UITableViewStyle::Grouped) {}

void BackupReminderViewController::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    changeReminderCell_ = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Value1, std::string());
    changeReminderCell_->textLabel()->setText(platform::NSLocalizedString(kChangeTitle));
    changeReminderCell_->textLabel()->setFont(customBody());
    changeReminderCell_->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    cancelCell_ = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, std::string());
    cancelCell_->textLabel()->setText(platform::NSLocalizedString(kCancelTitle));
    cancelCell_->textLabel()->setFont(customBody());
}

// Coming back from the picker passes through here, so a newly chosen frequency shows without
// further notice.
void BackupReminderViewController::viewWillAppear(bool animated) {
    AdvancedTableViewController::viewWillAppear(animated);
    changeReminderCell_->detailTextLabel()->setText(
        TimePickerModel::descriptionForTimeInDays(TimePickerModel::getCurrentTimeForPersistentKey(TimePickerModel::kBackupReminderKey)));
}

// A day count of -1 means there is no last backup to tell of, and the second sentence is left out;
// 0 is a real count and is shown. The texts are joined without a separator, so a gap must come
// from the translation.
std::string BackupReminderViewController::headerText() const {
    std::string text = platform::NSLocalizedString(kImportantText);
    const long long days = TimePickerModel::nbDayFromStamp(TimePickerModel::kLastBackupTimeStampKey);
    if (days != -1) {
        const std::string format = platform::NSLocalizedString(kLastTimeFormat);
        // The format is a translation: only its one "%i" is filled, by hand.
        const auto at = format.find("%i");
        // For a format "Last: %i days" and 12 days, at is 6: the first 6 characters, "12", and the
        // rest from position 8 give "Last: 12 days". A translation without "%i" is added whole,
        // without the number.
        text += at == std::string::npos ? format : format.substr(0, at) + std::to_string(days) + format.substr(at + 2);
    }
    return text;
}

std::shared_ptr<platform::UITableViewCell> BackupReminderViewController::cellOfContent(
    platform::UITableView&, const platform::NSIndexPath& indexPath) {
    // Section 0 changes and any other cancels; tableViewDidSelectRowAtIndexPath tells the rows
    // apart by section as well, so both must change together.
    return indexPath.section == 0 ? changeReminderCell_ : cancelCell_;
}

std::optional<std::string> BackupReminderViewController::titleForHeaderOfContent(platform::UITableView&, long section) {
    if (section != 0) return std::nullopt;
    return headerText();
}

void BackupReminderViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                    const platform::NSIndexPath& indexPath) {
    TimePickerModel::backupDone();
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == 1) {
        // Cancelling borrows the left bar button's action, so the row closes the reminder just as
        // that button does. With no such button the tap has no further effect.
        if (auto left = navigationItem()->leftBarButtonItem()) left->performAction();
        return;
    }
    // The picker gets the key that viewWillAppear reads, which ties the choice made there to the
    // text of the row.
    auto picker = TimePickerController::initWithTitle(platform::NSLocalizedString(kPickerTitle),
                                                      platform::NSLocalizedString(kPickerHeader), std::nullopt,
                                                      TimePickerModel::timePickerLongPeriod(), TimePickerModel::kBackupReminderKey);
    if (auto navigation = navigationController(); navigation && picker) navigation->pushViewController(picker, true);
}

}  // namespace kestrin
