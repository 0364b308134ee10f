/*
 * Shows the clipboard clearing options and makes the tapped one current. The manager owns the
 * choice: contentData_ is only the list of options taken by refreshData, and each filled cell asks
 * the manager which one is current. A tap hands the option to the manager and then reloads the
 * table, which moves the checkmark. The section argument is ignored throughout, as the options
 * form a single list.
 */
#include "ui/settings/SettingPasteBoardController.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/PasteBaordManager.h"
#include "settings/PasteBoardManagerItemIOS.h"
#include "settings/UIColor+util.h"
#include "ui/settings/SettingsSectionHeader.h"

namespace kestrin {

namespace {
// The English texts are also the lookup keys for NSLocalizedString, so rewording one here changes
// the key its translations are found by.
constexpr const char* kTitle = "Clear clipboard";
constexpr const char* kHeader =
    "When Kestrin is switched to background, after how long do you want your copied information to be cleared from "
    "the clipboard?";
// Room for the title and the description line of each option.
constexpr double kRowHeight = 58;
}  // namespace

SettingPasteBoardController::SettingPasteBoardController()
    : platform::UITableViewController(platform::UITableViewStyle::Grouped) {}

void SettingPasteBoardController::refreshData() {
    platform::assertMainQueue();
    contentData_ = PasteBaordManager::sharedInstance()->availableValuesForiOS();
    tableView()->reloadData();
}

void SettingPasteBoardController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    tableView()->setRowHeight(kRowHeight);
    // This class loads the options here and after a choice. Merely appearing again does not reload
    // them.
    refreshData();
    setTitle(platform::NSLocalizedString(kTitle));
}

long SettingPasteBoardController::tableViewNumberOfRowsInSection(platform::UITableView&, long) {
    return static_cast<long>(contentData_.size());
}

std::shared_ptr<platform::UITableViewCell> SettingPasteBoardController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle,
                                                           std::string(kCellIdentifier));
    }
    // The table still needs a cell for a row outside the list, so it gets one that is not filled.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(contentData_.size())) return cell;
    const auto& option = contentData_[static_cast<size_t>(indexPath.row)];
    cell->textLabel()->setText(option->title);
    cell->detailTextLabel()->setText(option->myDescription);
    const auto current = PasteBaordManager::sharedInstance()->currentPasteBoardItemIOS();
    // Options are matched by title, not by pointer, so the check also works when the manager
    // returns another object for the same option. Without a current option no row is checked.
    const bool checked = current && current->title == option->title;
    cell->setAccessoryType(checked ? platform::UITableViewCellAccessoryType::Checkmark
                                   : platform::UITableViewCellAccessoryType::None);
    // Colour and accessory are set in both cases because a reused cell may come from the row that
    // was checked before.
    cell->textLabel()->setTextColor(checked ? util::selecteTextColor() : platform::UIColor::blackColor());
    return cell;
}

std::shared_ptr<platform::UIView> SettingPasteBoardController::tableViewViewForHeaderInSection(
    platform::UITableView& tableView, long) {
    return SettingsSectionHeader::viewWithText(tableView, platform::NSLocalizedString(kHeader));
}

double SettingPasteBoardController::tableViewHeightForHeaderInSection(platform::UITableView&, long) {
    return SettingsSectionHeader::kHeight;
}

void SettingPasteBoardController::tableViewDidSelectRowAtIndexPath(platform::UITableView&,
                                                                   const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(contentData_.size())) return;
    // The choice is stored before the reload, since the rebuilt cells read the current option from
    // the manager. The whole table reloads because two rows can change: one loses its check and
    // another gains it.
    PasteBaordManager::sharedInstance()->setCurrentPasteBoardItemIOS(*contentData_[static_cast<size_t>(indexPath.row)]);
    refreshData();
}

}  // namespace kestrin
