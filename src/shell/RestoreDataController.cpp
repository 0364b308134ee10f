/*
 * Builds the fixed table of restore sources and turns a tapped row into a modal import or a segue.
 * The row number ties the parts together: viewDidLoad lays out the cells and the actions_ list in
 * the same order, and a tap looks its action up by row. The modal route reports back through a
 * notification; returnFromBackupWithSuccess then fills the installer's model, moves on by segue
 * and closes the modal screens shortly after. Where no model is set, its updates are skipped and
 * the navigation still runs.
 */
#include "shell/RestoreDataController.h"

#include "ui/backup/BackupPasswordRestore.h"
#include "ui/backup/BackupTransferStoryboard.h"
#include "ui/backup/BackupUploadType.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "shell/ContextInstallerFirstInstallation.h"
#include "shell/ContextInstallerManager.h"
#include "shell/WorkflowAppearance.h"
#include "ui/common/BackupStoryboardNames.h"
#include "ui/common/UIImage+Extras.h"

namespace kestrin {

namespace {

// Room for the header's two labels: the lower one starts at 56 and is 84 high, so it ends at 140
// and leaves 10 points below it.
constexpr double kExplanationHeight = 150;

// The cells carry no reuse identifier: each is made once and handed to the table as a static row.
std::shared_ptr<platform::UITableViewCell> choiceCell(const char* text, const char* icon) {
    auto cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, std::nullopt);
    cell->textLabel()->setText(std::string(text));
    cell->textLabel()->setFont(WorkflowAppearance::bodyFont());
    cell->imageView()->setImage(Extras::imageWithTemplateName(icon, WorkflowAppearance::mainTintColor()));
    cell->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

}  // namespace

RestoreDataController::RestoreDataController() = default;

RestoreDataController::~RestoreDataController() = default;

void RestoreDataController::viewDidLoad() {
    // Entry n belongs to row n of the cells set below, so a row added, removed or moved in one
    // list must change in the other. The first entry is a filler that keeps the two in step: row
    // 2, the "CloudKit" cell, finds "cloudKit".
    actions_ = {"no action for the first cell", "backup", "cloudKit", "icloud", "dropbox"};
    // The controller keeps the observer, so the observer's block refers back to it only weakly;
    // the registration then does not hold the screen alive.
    std::weak_ptr<RestoreDataController> weak = sharedAs<RestoreDataController>();
    importObserver_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        BackupPasswordRestore::kFirstImportDidFinishNotification, nullptr,
        [weak](const platform::NSNotification& note) {
            const std::string file = note.userInfo[BackupPasswordRestore::kFileKey].stringOr();
            if (auto me = weak.lock()) me->returnFromBackupWithSuccess(file);
        });

    // The label frames are worked out once from the table's width at load, with 16 points free on
    // each side: a 320 point table gives labels 288 wide.
    const double width = tableView()->bounds().size.width;
    auto header = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, std::nullopt);
    header->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    welcomeBackLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(16, 16, width - 32, 34));
    welcomeBackLabel_->setText(std::string("Welcome back"));
    welcomeBackLabel_->setFont(WorkflowAppearance::headlineFont());
    welcomeBackLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    header->contentView()->addSubview(welcomeBackLabel_);
    howToLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(16, 56, width - 32, 84));
    howToLabel_->setText(std::string("Where are the data you want to use on this device?"));
    howToLabel_->setFont(WorkflowAppearance::bodyFont());
    howToLabel_->setNumberOfLines(0);
    howToLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    header->contentView()->addSubview(howToLabel_);
    setStaticCells({{header, choiceCell("From a backup file", "ImportBackup-tv-icon"),
                     choiceCell("CloudKit", "Icon-CloudKit"), choiceCell("iCloud Drive", "Icon-iCloud"),
                     choiceCell("Dropbox", "Icon-Dropbox")}});
    // Comes last, so that the base class's own set-up finds the static cells in place.
    BasicWorkflowViewController::viewDidLoad();
}

double RestoreDataController::tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                                               const platform::NSIndexPath& indexPath) {
    if (indexPath.row == kExplanationRow) return kExplanationHeight;
    return BasicWorkflowViewController::tableViewHeightForRowAtIndexPath(tableView, indexPath);
}

std::optional<platform::NSIndexPath> RestoreDataController::tableViewWillSelectRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath& indexPath) {
    // The explanation is never a choice (it would read as install type 0).
    if (indexPath.row == kExplanationRow) return std::nullopt;
    return indexPath;
}

void RestoreDataController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Keeps the lookup below within the list: with five entries, rows 1 to 4 pass. The explanation
    // row is turned away here as well, for a call that did not go through
    // tableViewWillSelectRowAtIndexPath.
    if (indexPath.row <= kExplanationRow || indexPath.row >= static_cast<long>(actions_.size())) return;
    const std::string& action = actions_[static_cast<std::size_t>(indexPath.row)];
    if (action == "backup") {
        importABackup();
        return;
    }
    // The install type is stored before the segue starts, so the screen that opens can already
    // read it from the model.
    if (model()) model()->setInstallType(ContextInstallerManager::installTypeForAction(action));
    performSegueWithIdentifier(kConnectToRemoteSegue, indexPath);
}

void RestoreDataController::importABackup(BackupSource source) {
    auto board = platform::UIStoryboard::storyboardWithName(kBackupStoryboardName);
    // A missing storyboard, a missing scene and a scene of another class all end as null here, and
    // the import stops with a log line.
    auto chooser = board ? std::dynamic_pointer_cast<BackupUploadType>(
                               board->instantiateViewControllerWithIdentifier(kBackupImportScene))
                         : nullptr;
    if (!chooser) {
        DDLogError("The restore screens are not part of this build");
        return;
    }
    chooser->isBackupForFirstLaunch = true;
    if (model()) {
        // The restore hands the backup's passcode to the installer; the
        // import store holds it weakly, the chooser keeps it alive.
        chooser->model = std::make_shared<ContextInstallerFirstInstallation>(model());
    }
    auto navigation = std::make_shared<platform::UINavigationController>(chooser);
    navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
    // The navigation controller presents when there is one, else this screen does.
    // returnFromBackupWithSuccess picks its presenter by the same rule, so that it dismisses from
    // where the modal was shown.
    auto presenter = navigationController() ? std::static_pointer_cast<platform::UIViewController>(navigationController())
                                            : sharedAs<platform::UIViewController>();
    // The handed-over backup is started only once the presentation has finished, because its
    // password prompt appears over the chooser. The chooser is held weakly, so nothing happens if
    // it is gone by then.
    std::weak_ptr<BackupUploadType> weakChooser = chooser;
    presenter->presentViewController(navigation, true, [weakChooser, source] {
        auto shown = weakChooser.lock();
        if (shown && source == BackupSource::Handed) shown->restoreHandedBackup();
    });
}

void RestoreDataController::returnFromBackupWithSuccess(const std::string& file) {
    // The observer doubles as the mark that a restore is still awaited: a call before viewDidLoad
    // or after a first success finds none and changes nothing.
    if (!importObserver_) return;
    if (model()) {
        model()->setBackupFile(file);
        model()->setHasImportedABackup(true);
    }
    // Reset before the segue, so that a repeated notification is refused by the test at the top.
    importObserver_.reset();
    performSegueWithIdentifier(kBackupIsImportedSegue, sharedAs<platform::UIViewController>());
    std::weak_ptr<RestoreDataController> weak = sharedAs<RestoreDataController>();
    // The segue goes first and the modal closes kDismissDelay (0.3 s) later. By then the
    // controller may be gone or the modal already closed; both are checked.
    platform::DispatchQueue::main()->after(kDismissDelay, [weak] {
        auto me = weak.lock();
        if (!me) return;
        auto presenter = me->navigationController() ? std::static_pointer_cast<platform::UIViewController>(
                                                          me->navigationController())
                                                    : std::static_pointer_cast<platform::UIViewController>(me);
        if (presenter->presentedViewController()) presenter->dismissViewControllerAnimated(true);
    });
}

}  // namespace kestrin
