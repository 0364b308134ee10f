/*
 * Shows the availability periods supplied by the manager and writes the tapped one back to it.
 * refreshData copies the manager's list into contentData, and the row count, the cells and the tap
 * handler all read that copy. The current choice is not stored here: each filled cell asks the
 * manager for it, so a change shows only after the table reloads.
 */
#include "ui/sharing/SharingAvailableTimeViewController.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/UIColor+util.h"
#include "ui/settings/SettingsSectionHeader.h"

namespace kestrin {

// The manager is used without a null check from viewDidLoad on, so callers must pass one.
SharingAvailableTimeViewController::SharingAvailableTimeViewController(
    std::shared_ptr<SharingAvailableTimeManager> manager)
    : platform::UITableViewController(platform::UITableViewStyle::Grouped), manager_(std::move(manager)) {}

void SharingAvailableTimeViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    const std::string title = platform::NSLocalizedString(kTitle);
    setTitle(title);
    if (auto navigation = navigationController()) navigation->setTitle(title);
    refreshData();
}

void SharingAvailableTimeViewController::refreshData() {
    platform::assertMainQueue();
    contentData = manager_->availableValues();
    // Before the view is loaded only contentData changes. Asking for the table then could force
    // the view to load, and viewDidLoad calls refreshData itself.
    if (isViewLoaded()) tableView()->reloadData();
}

long SharingAvailableTimeViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    return section == 1 ? static_cast<long>(contentData.size()) : 0;
}

std::shared_ptr<platform::UITableViewCell> SharingAvailableTimeViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle,
                                                           std::string(kCellIdentifier));
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(contentData.size())) return cell;
    const auto& period = contentData[static_cast<size_t>(indexPath.row)];
    cell->textLabel()->setText(period.title);
    // A period without a description writes an empty text, which also clears what a reused cell
    // showed before.
    cell->detailTextLabel()->setText(period.myDescription.value_or(""));
    const auto current = manager_->currentSharingAvailableTimeManagerObject();
    // Periods are matched by title, so titles must be unique for a single row to be checked.
    // Without a current period no row is checked.
    const bool checked = current && current->title == period.title;
    // Both outcomes are set explicitly, here and for the colour below, because a reused cell may
    // still carry the checkmark of another row.
    cell->setAccessoryType(checked ? platform::UITableViewCellAccessoryType::Checkmark
                                   : platform::UITableViewCellAccessoryType::None);
    cell->textLabel()->setTextColor(checked ? util::selecteTextColor() : platform::UIColor::blackColor());
    return cell;
}

std::optional<std::string> SharingAvailableTimeViewController::tableViewTitleForFooterInSection(platform::UITableView&,
                                                                                                long section) {
    if (section != 0) return std::nullopt;
    return platform::NSLocalizedString(kQuestion);
}

std::shared_ptr<platform::UIView> SharingAvailableTimeViewController::tableViewViewForFooterInSection(
    platform::UITableView& tableView, long section) {
    // The text comes from the title method, so the question is defined in one place; sections
    // without a title get no view.
    const auto text = tableViewTitleForFooterInSection(tableView, section);
    return text ? SettingsSectionHeader::viewWithText(tableView, *text) : nullptr;
}

double SharingAvailableTimeViewController::tableViewHeightForFooterInSection(platform::UITableView& tableView,
                                                                            long section) {
    // The fixed height belongs to the custom footer view of section 0; the other section keeps the
    // table controller's own height.
    return section == 0 ? SettingsSectionHeader::kHeight
                        : platform::UITableViewController::tableViewHeightForFooterInSection(tableView, section);
}

void SharingAvailableTimeViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView&,
                                                                          const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    // Rows are checked against contentData, the same copy that gave the row count, before it is
    // indexed below.
    if (indexPath.section != 1 || indexPath.row < 0 || indexPath.row >= static_cast<long>(contentData.size())) return;
    // The choice must reach the manager before the refresh, since the reloaded cells ask the
    // manager which period is current.
    manager_->setCurrentSharingAvailableTimeManagerObject(contentData[static_cast<size_t>(indexPath.row)]);
    refreshData();
}

}  // namespace kestrin
