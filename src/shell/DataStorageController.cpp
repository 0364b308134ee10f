/*
 * Offers the storage choices of the setup workflow as a static table and records the one tapped. A
 * row's index is the only link between its cell and its entry in actions_, both filled in
 * viewDidLoad. A tap turns that entry into an install type, stores it in the workflow's model and
 * then moves on by segue.
 */
#include "shell/DataStorageController.h"

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "shell/ContextInstallerManager.h"
#include "shell/WorkflowAppearance.h"
#include "ui/common/UIImage+Extras.h"

namespace kestrin {
namespace {

constexpr double kExplanationHeight = 110;
constexpr double kStorageRowHeight = 56;

}  // namespace

// Besides returning the cell, this points the caller's icon member at the cell's own image view,
// so the icon can be reached later without searching the table.
std::shared_ptr<platform::UITableViewCell> DataStorageController::storageCell(
    const std::string& text, const std::string& icon, std::shared_ptr<platform::UIImageView>& iconView) {
    auto cell = makeTextCell(text);
    iconView = cell->imageView();
    iconView->setImage(Extras::imageWithTemplateName(icon, WorkflowAppearance::mainTintColor()));
    iconView->setContentMode(platform::UIViewContentMode::Center);
    cell->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void DataStorageController::viewDidLoad() {
    // The order must match the cells given to setStaticCells: row 2 is "icloud" here and the
    // iCloud Drive cell there. The empty first entry stands for the explanation row, which has no
    // action.
    actions_ = {"", "cloudKit", "icloud", "dropbox", kLocalAction};
    auto explanation = makeTextCell("Where do you want to keep your data? You can add a synchronisation later in "
                                    "the settings.");
    explanation->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    whereLabel_ = explanation->textLabel();
    whereLabel_->setFont(WorkflowAppearance::bodyFont());
    auto cloudKit = storageCell("iCloud (synchronised)", "ConnectCloudKit-wf-icon", cloudKitIcon_);
    auto iCloud = storageCell("iCloud Drive", "ConnectiCloud-wf-icon", iCloudIcon_);
    auto dropbox = storageCell("Dropbox", "ConnectDropbox-wf-icon", dropboxIcon_);
    localCell_ = storageCell("On this device only", "LocalDevice-wf-icon", localIcon_);
    setStaticCells({{explanation, cloudKit, iCloud, dropbox, localCell_}});
    BasicWorkflowViewController::viewDidLoad();
    // Takes away the back button, so this step cannot be left by it.
    navigationItem()->setHidesBackButton(true);
}

double DataStorageController::tableViewHeightForRowAtIndexPath(platform::UITableView&,
                                                               const platform::NSIndexPath& indexPath) {
    return indexPath.row == kExplanationRow ? kExplanationHeight : kStorageRowHeight;
}

void DataStorageController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) {
    // Done before the checks, so the highlight also fades on a row that leads nowhere.
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Negative rows are ruled out before the cast to an unsigned index. With five entries, rows 0
    // to 4 pass.
    if (indexPath.section != 0 || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= actions_.size()) return;
    const std::string& action = actions_[static_cast<std::size_t>(indexPath.row)];
    // A tap on the explanation, or one without a model to hold the choice, ends here with no
    // segue.
    if (action.empty() || !model()) return;
    // Stored before the segue starts, so the choice is already in the model while the next screen
    // is prepared.
    model()->setInstallType(ContextInstallerManager::installTypeForAction(action));
    performSegueWithIdentifier(kCloudSetupFinishSegue, indexPath);
}

}  // namespace kestrin
