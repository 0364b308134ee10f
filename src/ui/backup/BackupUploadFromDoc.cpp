/*
 * Lists the backup files of the public Documents folder and restores or deletes one. The folder
 * watcher calls refreshData, which rebuilds urlFiles_ and reloads the table. A tap stores the path
 * in selectedFile_ and starts the password entry with this object as delegate; the delegate
 * callback passes file and password to BackupPasswordRestore. Its completion copies selectedFile_
 * to fileToImport and performs "RestoreBackup", and prepareForSegue gives that file to the next
 * screen.
 */
#include "ui/backup/BackupUploadFromDoc.h"

#include <algorithm>

#include "backup/FolderWatcher+Listing.h"
#include "ui/backup/BackupAuthenticationViewController.h"
#include "ui/backup/BackupImportManagement.h"
#include "ui/backup/BackupPasswordRestore.h"
#include "ui/backup/BackupRestoreDestination.h"
#include "common/NSDate+Formatter.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/UIFont+kestrin.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/NSURL+file_information.h"
#include "ui/backup/BackupTransferStoryboard.h"

namespace kestrin {

BackupUploadFromDoc::BackupUploadFromDoc() : AdvancedTableViewController(platform::UITableViewStyle::Grouped) {}

// The watcher is null if the view never loaded or no folder was found. It is a shared object, so
// it is stopped explicitly rather than left to end with this reference.
BackupUploadFromDoc::~BackupUploadFromDoc() {
    if (docWatcher_) docWatcher_->stop();
}

void BackupUploadFromDoc::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    setTitle(std::string("iTunes File Sharing"));
    if (const auto folder = EncFileManagement::dirPublicDocument()) {
        docWatcher_ = platform::FolderWatcher::watchFolder(
            *folder, sharedAs<BackupUploadFromDoc>());
    }
    refreshData();
}

void BackupUploadFromDoc::folderDidChange(platform::FolderWatcher&) { refreshData(); }

// The list is cleared first, so that a missing folder gives an empty table instead of old paths.
// The reload happens in every case, as the header text also depends on whether the list is empty.
void BackupUploadFromDoc::refreshData() {
    urlFiles_.clear();
    if (const auto folder = EncFileManagement::dirPublicDocument()) {
        urlFiles_ = Listing::urlFileOfDocumentTypeAtPath(*folder, DocumentType::documentOfType(DocumentType::kBackup));
    }
    if (auto table = tableView()) table->reloadData();
}

std::shared_ptr<platform::UITableViewCell> BackupUploadFromDoc::cellOfContent(platform::UITableView& tableView,
                                                                              const platform::NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle,
                                                           std::string(kCellIdentifier));
    }
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(urlFiles_.size())) return cell;
    const auto& file = urlFiles_[static_cast<std::size_t>(indexPath.row)];
    cell->textLabel()->setText(file.filename().string());
    cell->textLabel()->setFont(customBody());
    // Size and date are both optional, since a file can vanish between listing and drawing.
    // Without a date the separator is left out too, leaving the size alone.
    std::string detail = file_information::localizedSize(file).value_or(std::string());
    if (const auto date = file_information::modificationDate(file)) detail += " - " + Formatter::dayMonthYearHourDateString(*date);
    cell->detailTextLabel()->setText(detail);
    cell->detailTextLabel()->setFont(customCaption1());
    return cell;
}

std::optional<std::string> BackupUploadFromDoc::titleForHeaderOfContent(platform::UITableView&, long section) {
    if (section != 0) return std::nullopt;
    return urlFiles_.empty() ? kNoBackupHeader : kSelectHeader;
}

void BackupUploadFromDoc::tableViewDidSelectRowAtIndexPath(platform::UITableView&,
                                                           const platform::NSIndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(urlFiles_.size())) return;
    // This is a copy because refreshData may empty urlFiles_ while the password is being typed,
    // which would leave a reference into the vector dangling.
    selectedFile_ = urlFiles_[static_cast<std::size_t>(indexPath.row)];
    auto me = sharedAs<BackupUploadFromDoc>();
    // The same object is passed twice: as the controller to work from and as the delegate that
    // receives the password or the cancellation.
    BackupImportManagement::importBackupWithURLFromController(
        *selectedFile_, me, std::static_pointer_cast<BackupAuthenticationViewControllerDelegate>(me),
        BackupPasswordRestore::passcodeNotice(isBackupForFirstLaunch, model));
}

void BackupUploadFromDoc::tableViewCommitEditingStyleForRowAtIndexPath(platform::UITableView&,
                                                                       platform::UITableViewCellEditingStyle style,
                                                                       const platform::NSIndexPath& indexPath) {
    if (style != platform::UITableViewCellEditingStyle::Delete) return;
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(urlFiles_.size())) return;
    // Copied by value, so the path stays valid whatever happens to the list during the removal.
    const auto file = urlFiles_[static_cast<std::size_t>(indexPath.row)];
    std::error_code error;
    // With an error_code the call reports failure instead of throwing. A file that is already gone
    // is not an error, so no alert appears and the refresh simply drops its row.
    std::filesystem::remove(file, error);
    if (error) {
        ErrorManagement::displayCriticalError(
            platform::Error::withDescription(platform::NSPOSIXErrorDomain, error.value(), error.message()),
            kRemoveFileContext);
    }
    // Runs after a failure as well, so the table shows what is really in the folder.
    refreshData();
}

// The path argument is ignored in favour of selectedFile_. The check looks in urlFiles_, the
// latest listing, and not at the disk itself.
void BackupUploadFromDoc::backupAuthenticationControllerUserDidEnterBackupPasswordWithPasswordTypeForFilePath(
    BackupAuthenticationViewController& controller, const std::string& entry, const std::string& passwordType,
    const std::string&) {
    // The file chosen, by path: it must still be there.
    if (!selectedFile_ || std::find(urlFiles_.begin(), urlFiles_.end(), *selectedFile_) == urlFiles_.end()) return;
    BackupPasswordRestore::Request request{*selectedFile_, entry, passwordType, isBackupForFirstLaunch, model};
    // Held weakly so that a restore still running does not keep this screen alive; if the screen
    // has gone by the end, the completion does nothing.
    std::weak_ptr<BackupUploadFromDoc> weak = sharedAs<BackupUploadFromDoc>();
    BackupPasswordRestore::restore(
        request, controller.sharedAs<BackupAuthenticationViewController>(), weak, [weak] {
            auto me = weak.lock();
            if (!me) return;
            // Must be set before the segue is performed, because prepareForSegue returns early
            // while fileToImport is empty.
            me->fileToImport = me->selectedFile_;
            me->performSegueWithIdentifier(BackupTransferStoryboard::kRestoreBackupSegue, {});
        });
}

// Only the highlight is removed. selectedFile_ keeps its value until the next tap overwrites it.
void BackupUploadFromDoc::userDidCancelBackupAuthentication() {
    if (auto table = tableView()) {
        if (auto selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(*selected, true);
    }
}

// The destination is reached through the BackupRestoreDestination interface, so this screen does
// not depend on the concrete class. Other segues, and destinations without the interface, get only
// the base class handling.
void BackupUploadFromDoc::prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) {
    AdvancedTableViewController::prepareForSegue(segue, sender);
    if (segue.identifier() != BackupTransferStoryboard::kRestoreBackupSegue || !fileToImport) return;
    if (auto destination = std::dynamic_pointer_cast<BackupRestoreDestination>(segue.destinationViewController())) {
        destination->setFileToImport(*fileToImport);
    }
}

}  // namespace kestrin
