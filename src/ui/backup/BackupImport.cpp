/*
 * Shows what a restored backup holds and merges it into the open vault by appending or replacing.
 * viewDidLoad builds the two rows and starts an asynchronous read of the counts, which fills
 * backupInformation_ and reloads the table. A tapped row leads to its button method, which sets
 * merging_, shows the progress bar and defers the import to a later turn of the main queue. Both
 * imports clear merging_ when they end and, on success, go through mergeSucceeded and close to the
 * final alert. Callbacks hold the screen weakly, so a late answer finds it gone and does nothing.
 */
#include "ui/backup/BackupImport.h"

#include <algorithm>

#include "backup/ImportExportUtil.h"
#include "backup/RestoredBackupImport.h"
#include "items/CategoryInteractionController.h"
#include "items/TextFormat.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITableViewHeaderFooterView.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/Vault.h"
#include "ui/backup/BackupTransferStoryboard.h"
#include "ui/common/BackupStoryboardNames.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin {

namespace {

// Used by tableViewHeightForHeaderInSection: the height is lines times 22 plus 14, so a three-line
// header gets 3 * 22 + 14 = 80.
constexpr double kHeaderLineHeight = 22;
constexpr double kHeaderPadding = 14;

constexpr const char* kAppendLogLine =
    "appendMode Restore error: thumbnail generation stopped because the user loggued himself out.";
constexpr const char* kReplaceLogLine =
    "Replace Mode Restore error: thumbnail generation stopped because the user loggued himself out.";

// Gives an empty string when the key is absent or its value is not text, so callers need no check
// of their own.
std::string textOf(const platform::Value::Dictionary& info, const char* key) {
    const auto found = info.find(key);
    if (found == info.end()) return {};
    if (const auto* text = found->second.string()) return *text;
    return {};
}

// The store the restored backup goes into: the vault now open, so that a
// decoy session never reaches the main vault.
std::shared_ptr<ContextObject> vaultStore() {
    auto management = ContextManagement::sharedInstance();
    return management->fakeSafeState() ? management->availableFakeContext() : management->availableDefaultContext();
}

}  // namespace

void BackupImport::registerScene() {
    platform::UIStoryboard::registerScene(kBackupStoryboardName, kStoryboardIdentifier, [](platform::UIStoryboard&) {
        return std::make_shared<BackupImport>();
    });
}

BackupImport::BackupImport() : AdvancedTableViewController(platform::UITableViewStyle::Grouped) {}

void BackupImport::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    // Both cells are built once and kept, because the selection handler tells the rows apart by
    // comparing cell pointers.
    appendCell_ = makeChoiceCell(kAppendTitle);
    replaceCell_ = makeChoiceCell(kReplaceTitle);
    // Whoever presents the screen may hide its back button; waits would show it again.
    keepsBackButtonHidden_ = navigationItem()->hidesBackButton();
    removeTheProgressView();
    waitWithActivityIndicatorAndMessage(kLoadingText);
    // Drops earlier counts, so contentsHeader returns nothing until the new read has succeeded.
    backupInformation_.reset();
    if (showCancelButton_) {
        auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
        std::weak_ptr<BackupImport> weakSelf = sharedAs<BackupImport>();
        cancel->setTargetAction(weakSelf, "dismiss", [weakSelf](platform::UIBarButtonItem&) {
            if (auto self = weakSelf.lock()) self->dismiss();
        });
        navigationItem()->setLeftBarButtonItem(cancel);
    }
    readBackupInformation();
}

// Called after a wait or a progress bar has ended. It can hide the button again but does not show
// it, so a screen that began with a visible back button is left as it is.
void BackupImport::restoreBackButton() {
    if (keepsBackButtonHidden_) navigationItem()->setHidesBackButton(true);
}

std::shared_ptr<platform::UITableViewCell> BackupImport::makeChoiceCell(const char* title) {
    auto cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, std::string());
    cell->textLabel()->setText(platform::NSLocalizedString(title));
    cell->textLabel()->setTextColor(platform::UIColor::blackColor());
    cell->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

// Reads the counts from the import store and the file path, so setFileToImport has to be called
// before the view loads. The answer arrives in the callback, which ends the wait on success and on
// failure alike.
void BackupImport::readBackupInformation() {
    std::weak_ptr<BackupImport> weakSelf = sharedAs<BackupImport>();
    ImportExportUtil::retrieveBackupInfoAtPath(
        fileToImport_, ContextManagement::sharedInstance()->availableFileContextImportBackup(),
        [weakSelf](bool ok, platform::Value::Dictionary info) {
            auto self = weakSelf.lock();
            if (!self) return;
            // The wait must end before reloadData below: while isWaiting() holds, the header
            // height falls back to the base class and the three lines would not get their room.
            self->stopWait();
            self->restoreBackButton();
            // On failure backupInformation_ stays unset, so no contents header appears.
            if (!ok) {
                platform::assertMainQueue();
                ErrorManagement::displayCriticalErrorMessage(std::string(kAccessErrorMessage));
                return;
            }
            self->backupInformation_ = std::move(info);
            self->tableView()->reloadData();
        });
}

// Returns nothing before the counts are read, and also when the read gave an empty dictionary. The
// three values are listed in the order of the slots in kContentsFormat: heading, categories,
// items. A count that is missing leaves its bullet without text.
std::optional<std::string> BackupImport::contentsHeader() const {
    if (!backupInformation_ || backupInformation_->empty()) return std::nullopt;
    return TextFormat::fillFormat(kContentsFormat,
                                  {platform::NSLocalizedString(kContentsHeading),
                                   textOf(*backupInformation_, RestoredBackupImport::kCategoryLocalCountKey),
                                   textOf(*backupInformation_, RestoredBackupImport::kItemLocalCountKey)});
}

std::optional<std::string> BackupImport::titleForHeaderOfContent(platform::UITableView&, long section) {
    if (section != 0) return std::nullopt;
    return contentsHeader();
}

double BackupImport::tableViewHeightForHeaderInSection(platform::UITableView& tableView, long section) {
    // Section 0 gets its own height once the counts are there and no wait is showing; in the other
    // cases the base class decides.
    const auto header = section == 0 && !isWaiting() ? contentsHeader() : std::nullopt;
    if (!header) return AdvancedTableViewController::tableViewHeightForHeaderInSection(tableView, section);
    // Counts line breaks and adds one for the last line: a heading and two bullets hold two
    // breaks, which makes three lines. Lines that wrap on a narrow screen are not counted.
    const auto lines = 1 + std::count(header->begin(), header->end(), '\n');
    return kHeaderLineHeight * static_cast<double>(lines) + kHeaderPadding;
}

void BackupImport::tableViewWillDisplayHeaderViewForSection(platform::UITableView&, platform::UIView& view,
                                                            long section) {
    auto* header = dynamic_cast<platform::UITableViewHeaderFooterView*>(&view);
    // Zero lifts the label's line limit, so the text after the line breaks is shown. Header views
    // of another type are left alone.
    if (section == 0 && header) header->textLabel()->setNumberOfLines(0);
}

std::shared_ptr<platform::UITableViewCell> BackupImport::cellOfContent(platform::UITableView&,
                                                                      const platform::NSIndexPath& indexPath) {
    // Row 0 appends and the other row replaces; this order has to agree with the two rows that
    // numberOfRowsOfContent reports.
    return indexPath.row == 0 ? appendCell_ : replaceCell_;
}

void BackupImport::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                    const platform::NSIndexPath& indexPath) {
    const auto cell = tableView.cellForRowAtIndexPath(indexPath);
    tableView.deselectRowAtIndexPath(indexPath, true);
    // A row without a visible cell gives null here. A tap during a merge is dropped as well, after
    // the row has been deselected, so no highlight stays behind.
    if (!cell || merging_) return;
    // Compares pointers rather than row numbers, so a cell that is neither of the two kept ones
    // starts nothing.
    if (cell == appendCell_) appendModeButtonPressed();
    else if (cell == replaceCell_) replaceModeButtonPressed();
}

void BackupImport::appendModeButtonPressed() {
    platform::assertMainQueue();
    if (merging_) return;
    // Set before the import is queued, not when it starts, so a second tap in between cannot queue
    // another merge. The completion in importInAppendMode clears it.
    merging_ = true;
    initProgressBar();
    std::weak_ptr<BackupImport> weakSelf = sharedAs<BackupImport>();
    // A delay of zero still lets this method return first, which gives the progress bar a chance
    // to be drawn before the merge begins.
    platform::DispatchQueue::main()->after(0.0, [weakSelf] {
        if (auto self = weakSelf.lock()) self->importInAppendMode();
    });
}

// Asks before anything is changed. merging_ stays false while the warning is up, so Cancel needs
// no handler to undo anything.
void BackupImport::replaceModeButtonPressed() {
    platform::assertMainQueue();
    if (merging_) return;
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        platform::NSLocalizedString(kWarningTitle), platform::NSLocalizedString(kWarningMessage),
        platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString(kCancelTitle),
                                                              platform::UIAlertActionStyle::Cancel));
    std::weak_ptr<BackupImport> weakSelf = sharedAs<BackupImport>();
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString(kRestoreTitle), platform::UIAlertActionStyle::Destructive,
        [weakSelf](platform::UIAlertAction&) {
            auto self = weakSelf.lock();
            // Checked again because time has passed since the alert was built: the screen may have
            // gone or another merge may have begun. From here the path is the same as for append,
            // with the flag first, then the bar, then the deferred import.
            if (!self || self->merging_) return;
            self->merging_ = true;
            self->initProgressBar();
            platform::DispatchQueue::main()->after(0.0, [weakSelf] {
                if (auto again = weakSelf.lock()) again->importInReplaceMode();
            });
        }));
    presentViewController(alert, true);
}

// Merges the import store into the store that vaultStore picks at this moment. The cancel callback
// always answers false, so a merge that has started is not stopped from this screen. The text
// handed to the completion is ignored.
void BackupImport::importInAppendMode() {
    std::weak_ptr<BackupImport> weakSelf = sharedAs<BackupImport>();
    ImportExportUtil::importInAppendModeFromBackupContextInContextWithCancelWithProgressWithCompletion(
        ContextManagement::sharedInstance()->availableFileContextImportBackup(), vaultStore(), [] { return false; },
        [weakSelf](double progress) {
            if (auto self = weakSelf.lock()) self->setProgress(progress);
        },
        [weakSelf](bool ok, std::optional<std::string>) {
            auto self = weakSelf.lock();
            if (!self) return;
            // The progress bar goes, the back button is put back and the flag is cleared before
            // the result is looked at, so after a failure the user can choose a row again.
            self->removeTheProgressView();
            self->restoreBackButton();
            self->merging_ = false;
            if (!ok) {
                ErrorManagement::displayCriticalErrorMessage(std::string(kAppendFailedMessage));
                DDLogError("{}", kAppendLogLine);
                return;
            }
            self->mergeSucceeded(true);
        });
}

void BackupImport::importInReplaceMode() {
    std::weak_ptr<BackupImport> weakSelf = sharedAs<BackupImport>();
    // Shared by the refusal below and by the completion of the real import, so both leave the
    // screen in the same state.
    auto finish = [weakSelf](bool ok, std::optional<std::string>) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->removeTheProgressView();
        self->restoreBackButton();
        self->merging_ = false;
        if (!ok) {
            DDLogError("{}", kReplaceLogLine);
            return;
        }
        self->mergeSucceeded(false);
    };
    // The replacement puts the backup in the place of the main vault: never
    // from a decoy session, which must not reach the main vault.
    if (ContextManagement::sharedInstance()->fakeSafeState()) {
        DDLogError("Replace Mode Restore refused in the decoy vault");
        // The refusal must still go through finish: the warning's action has already set merging_
        // and shown the progress bar, and returning directly would leave the bar up and both rows
        // dead.
        finish(false, std::nullopt);
        return;
    }
    ImportExportUtil::importInReplaceModeFromBackupContextInContextWithCancelWithProgressWithCompletion(
        ContextManagement::sharedInstance()->availableFileContextImportBackup(), vaultStore(), [] { return false; },
        [weakSelf](double progress) {
            if (auto self = weakSelf.lock()) self->setProgress(progress);
        },
        finish);
}

// Posts the refresh exactly once, and the flag picks the moment: append passes true and posts
// before the restore folder is removed, replace passes false and posts after. A failed merge does
// not come here, so its restore folder is kept.
void BackupImport::mergeSucceeded(bool refreshFirst) {
    auto& center = platform::NSNotificationCenter::defaultCenter();
    if (refreshFirst) center.postNotificationName(kRefreshDBNotification, this);
    if (auto restore = EncFileManagement::dirRestoreBackup())
        Vault::app()->files()->removeFileWithErrorManagementAtPath(*restore);
    if (!refreshFirst) center.postNotificationName(kRefreshDBNotification, this);
    close();
}

// Does not dismiss by itself; that happens in the alert's handler, so the screen stays until the
// user has answered.
void BackupImport::close() {
    std::weak_ptr<BackupImport> weakSelf = sharedAs<BackupImport>();
    auto alert = Utils::informationAlert(platform::NSLocalizedString(kNoticeTitle),
                                         platform::NSLocalizedString(kRestoredMessage), [weakSelf] {
                                             if (auto self = weakSelf.lock()) self->dismiss();
                                         });
    presentViewController(alert, true);
}

}  // namespace kestrin
