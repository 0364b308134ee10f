/*
 * Builds one wrapping text cell when the view loads and hands that same cell back whenever the
 * table asks for its row. Both height methods measure the cell's own label against the table's
 * current width, so the text and font set at load decide how tall the row is. Measuring before the
 * load yields a plain default height.
 */
#include "ui/sync/SynchronizationExplanationTableViewController.h"

#include <algorithm>

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/UIFont+kestrin.h"

namespace kestrin {

namespace {

constexpr double kMargin = 16;

}  // namespace

SynchronizationExplanationTableViewController::SynchronizationExplanationTableViewController()
    : platform::UITableViewController(platform::UITableViewStyle::Plain) {}

void SynchronizationExplanationTableViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    // An empty footer: no separator lines below the text.
    tableView()->setTableFooterView(std::make_shared<platform::UIView>());
    cell_ = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default);
    cell_->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    explanationLabel_ = cell_->textLabel();
    explanationLabel_->setFont(customBody());
    // Zero lifts the limit on lines; with the label's usual single line the text would be cut and
    // the measured height would stay that of one line.
    explanationLabel_->setNumberOfLines(0);
    explanationLabel_->setLineBreakMode(platform::NSLineBreakMode::ByWordWrapping);
    explanationLabel_->setText(platform::NSLocalizedString(kExplanationKey));
}

std::shared_ptr<platform::UITableViewCell> SynchronizationExplanationTableViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath&) {
    return cell_;
}

double SynchronizationExplanationTableViewController::tableViewHeightForRowAtIndexPath(platform::UITableView& table,
                                                                                      const platform::NSIndexPath& path) {
    return tableViewEstimatedHeightForRowAtIndexPath(table, path);
}

// The row is as high as the text wrapped in the table's width.
double SynchronizationExplanationTableViewController::tableViewEstimatedHeightForRowAtIndexPath(
    platform::UITableView& table, const platform::NSIndexPath&) {
    if (!explanationLabel_) return 44;
    // A table 320 wide leaves 288 for the text; text 500 high then gives a row of 532, while text
    // 10 high gives 42 and is raised to 44. A table not yet laid out, with width 0, would give
    // -32, so the width is held at 1 or more.
    const double width = std::max(1.0, table.bounds().size.width - 2 * kMargin);
    return std::max(44.0, explanationLabel_->sizeThatFits({width, 100000}).height + 2 * kMargin);
}

}  // namespace kestrin
