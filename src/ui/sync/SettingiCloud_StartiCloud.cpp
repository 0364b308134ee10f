/*
 * Shows one notice as a one-row table and closes when it is tapped; viewDidLoad builds the single
 * cell that is handed out for the row.
 */
#include "ui/sync/SettingiCloud_StartiCloud.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

namespace kestrin {

SettingiCloud_StartiCloud::SettingiCloud_StartiCloud() : AdvancedTableViewController(platform::UITableViewStyle::Grouped) {}

void SettingiCloud_StartiCloud::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    setTitle("iCloud");
    noticeCell_ = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default);
    noticeCell_->textLabel()->setText(platform::NSLocalizedString(kNotice));
    // Zero means no line limit, so a long translation wraps within the 88-point row and is not cut
    // to one line.
    noticeCell_->textLabel()->setNumberOfLines(0);
    noticeCell_->textLabel()->setLineBreakMode(platform::NSLineBreakMode::ByWordWrapping);
    tableView()->setRowHeight(88);
}

std::shared_ptr<platform::UITableViewCell> SettingiCloud_StartiCloud::cellOfContent(platform::UITableView&,
                                                                                  const platform::NSIndexPath&) {
    // The cell exists only after viewDidLoad and is kept as a member, so reloads return the same
    // one.
    return noticeCell_;
}

void SettingiCloud_StartiCloud::tableViewDidSelectRowAtIndexPath(platform::UITableView& table,
                                                                const platform::NSIndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    dismiss();
}

}  // namespace kestrin
