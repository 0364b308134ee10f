/*
 * Lists the backup actions and opens the chosen one's scene on the navigation stack. Rows and taps
 * look up the same table through actionAt, so a title and its scene stay paired, and a path
 * outside the table yields no action.
 */
#include "ui/backup/BackupAction.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "ui/backup/BackupExportInitialTableViewController.h"
#include "ui/backup/BackupExportStoryboard.h"
#include "ui/backup/BackupTransferStoryboard.h"
#include "ui/common/BackupStoryboardNames.h"

namespace kestrin {

namespace {

// The title is the key for the localised text; the scene is the identifier looked up in the backup
// storyboard.
struct Action {
    const char* title;
    const char* scene;
};

// Making a backup, then restoring one.
constexpr Action kActions[BackupAction::kActionCount] = {
    {"Export Backup", kBackupExportScene},
    {"Import Backup", kBackupImportScene},
};

const Action* actionAt(const platform::NSIndexPath& path) {
    // Guards the array index: with two actions, rows 0 and 1 of section 0 pass and row 2 gives
    // null. Callers have to test for null.
    if (path.section != 0 || path.row < 0 || path.row >= BackupAction::kActionCount) return nullptr;
    return &kActions[path.row];
}

}  // namespace

BackupAction::BackupAction() : platform::UITableViewController(platform::UITableViewStyle::Grouped) {}

void BackupAction::viewDidLoad() {
    platform::assertMainQueue();
    platform::UITableViewController::viewDidLoad();
    auto table = actionTableView();
    table->separatorStyle = platform::UITableViewCellSeparatorStyle::SingleLine;
    table->separatorColor = platform::UIColor::colorWithRed(kSeparatorGrey, kSeparatorGrey, kSeparatorGrey, 1);
}

long BackupAction::tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) {
    if (section == 0) return kActionCount;
    return platform::UITableViewController::tableViewNumberOfRowsInSection(tableView, section);
}

std::shared_ptr<platform::UITableViewCell> BackupAction::tableViewCellForRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath& path) {
    // A new cell is made for each request rather than reused; a path without an action leaves it
    // blank.
    auto cell = std::make_shared<platform::UITableViewCell>();
    if (const auto* action = actionAt(path)) {
        cell->textLabel()->setText(platform::NSLocalizedString(action->title));
        cell->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    }
    return cell;
}

void BackupAction::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) {
    platform::assertMainQueue();
    // Comes before the checks below, so the highlight goes away even when nothing can be opened.
    tableView.deselectRowAtIndexPath(path, true);
    const auto* action = actionAt(path);
    auto navigation = navigationController();
    // A tap opens nothing if there is no navigation controller to push onto or the storyboard is
    // absent.
    if (!action || !navigation || !platform::UIStoryboard::hasStoryboard(kBackupStoryboardName)) return;
    auto storyboard = platform::UIStoryboard::storyboardWithName(kBackupStoryboardName);
    if (auto next = storyboard ? storyboard->instantiateViewControllerWithIdentifier(action->scene) : nullptr)
        navigation->pushViewController(next, true);
}

}  // namespace kestrin
