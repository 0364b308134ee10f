/*
 * Offers the sources a backup can be restored from and follows the chosen one to the restore
 * screen. The Wi-Fi and iTunes rows lead to screens of their own, which receive the model and the
 * first-launch flag in prepareForSegue. A handed backup and a picked document are restored here:
 * both set fileToImport, ask for the password and reach BackupPasswordRestore through the delegate
 * callback. handedBackup_ shapes the table: while it is set, section 0 holds that file and the
 * other sources follow in the next section.
 */
#include "ui/backup/BackupUploadType.h"

#include "backup/FileImportManager.h"
#include "backup/http/WifiServer.h"
#include "ui/backup/BackupAuthenticationViewController.h"
#include "ui/backup/BackupImportManagement.h"
#include "ui/backup/BackupPasswordRestore.h"
#include "ui/backup/BackupRestoreDestination.h"
#include "ui/backup/BackupTransferStoryboard.h"
#include "ui/backup/BackupUploadFromDoc.h"
#include "ui/backup/BackupUploadWifi.h"
#include "ui/backup/BackupWifi.h"
#include "media/iOSMacImage.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/UIFont+kestrin.h"

namespace kestrin {

namespace {

// Room for a backup's name on two lines.
constexpr double kHandedBackupRowHeight = 72;

// Builds a fixed row that a member keeps, so later code can change its icon or text in place
// instead of dequeuing a cell each time.
std::shared_ptr<platform::UITableViewCell> makeCell(const char* title) {
    auto cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle, std::string());
    cell->textLabel()->setText(platform::NSLocalizedString(title));
    cell->textLabel()->setFont(customBody());
    cell->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

}  // namespace

// handedFiles may be null; refreshHandedBackup then finds no waiting file and the table has only
// the three sources.
BackupUploadType::BackupUploadType(std::shared_ptr<FileImportManager> handedFiles)
    : AdvancedTableViewController(platform::UITableViewStyle::Grouped), handedFiles_(std::move(handedFiles)) {}

// Each extension is appended to the same prefix to form one type identifier. The document picker
// is given this list, so files of a type that is not in it cannot be chosen there.
std::vector<std::string> BackupUploadType::backupDocumentTypes() {
    std::vector<std::string> types;
    for (const char* extension : {"vqbx", "vqbd", "vqbz", "vqbu", "vqbk"}) {
        types.push_back(std::string("com.tarsell.kestrin.backup.") + extension);
    }
    return types;
}

// Presents on the controller passed in, so it does not depend on this screen being the visible
// one. The button has no handler: it only closes the alert.
void BackupUploadType::promptNoWifiError(platform::UIViewController& presenter) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        platform::NSLocalizedString(BackupWifi::kNoWifiHeader), platform::NSLocalizedString(BackupWifi::kNoWifiFooter),
        platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                              platform::UIAlertActionStyle::Cancel));
    presenter.presentViewController(alert, true);
}

void BackupUploadType::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    // The cells must exist before viewWillAppear runs, because refreshWifiCell uses wifiCell_
    // without a null check.
    wifiCell_ = makeCell(kWifiTitle);
    iTunesCell_ = makeCell(kITunesTitle);
    documentsProviderCell_ = makeCell(kDocumentsProviderTitle);
    handedBackupCell_ = makeCell("");
    // Backup names are long (a date and the number of items) and have no
    // spaces: they wrap over two lines.
    handedBackupCell_->textLabel()->setNumberOfLines(2);
    handedBackupCell_->textLabel()->setLineBreakMode(platform::NSLineBreakMode::ByWordWrapping);
    refreshHandedBackup();
    std::weak_ptr<BackupUploadType> weak = sharedAs<BackupUploadType>();
    auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
    // The button belongs to this controller's navigation item, so a strong capture would make a
    // cycle and keep the screen alive after it is dismissed.
    cancel->setTargetAction(weak, "dismiss", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->dismissViewControllerAnimated(true);
    });
    navigationItem()->setLeftBarButtonItem(cancel);
}

// A file may have been handed over, or Wi-Fi switched on or off, while another screen was in
// front. The reload comes last because the number of rows and their sources depend on
// handedBackup_.
void BackupUploadType::viewWillAppear(bool animated) {
    AdvancedTableViewController::viewWillAppear(animated);
    refreshHandedBackup();
    refreshWifiCell();
    if (auto table = tableView()) table->reloadData();
}

// The cell is checked because restoreHandedBackup can also lead here, possibly before the view has
// loaded. When no file is waiting the old text is left in place, as the row is then not shown.
void BackupUploadType::refreshHandedBackup() {
    handedBackup_ = handedFiles_ ? handedFiles_->waitingBackupFile() : std::nullopt;
    if (handedBackup_ && handedBackupCell_) handedBackupCell_->textLabel()->setText(handedBackup_->filename().string());
}

void BackupUploadType::refreshWifiCell() {
    const bool available = WifiServer::isWifiAvailable();
    wifiCell_->imageView()->setImage(
        iOSMacImage::imageNamed(available ? "BackupWifi-tv-icon" : "BackupWifiNotAvailable-tv-icon"));
    // The empty string clears the notice left from an earlier appearance without Wi-Fi.
    wifiCell_->detailTextLabel()->setText(available ? std::string() : platform::NSLocalizedString(kNoWifiDetail));
}

// While a file waits, section 0 is HandedBackup whatever the row, and rows 0, 1 and 2 of the next
// section are Wifi, ITunes and DocumentsProvider. Without one, section 0 row 0 is Wifi. The same
// index path thus changes meaning with handedBackup_, and is only right for the value the table
// was loaded with.
BackupUploadType::Source BackupUploadType::sourceAt(const platform::NSIndexPath& indexPath) const {
    if (handedBackup_ && indexPath.section == 0) return Source::HandedBackup;
    switch (indexPath.row) {
        case 0: return Source::Wifi;
        case 1: return Source::ITunes;
        default: return Source::DocumentsProvider;
    }
}

double BackupUploadType::tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                                          const platform::NSIndexPath& indexPath) {
    if (sourceAt(indexPath) == Source::HandedBackup) return kHandedBackupRowHeight;
    return AdvancedTableViewController::tableViewHeightForRowAtIndexPath(tableView, indexPath);
}

// Has to agree with sourceAt: one row for the handed file, three for the other sources. A new
// source needs a change in both.
long BackupUploadType::numberOfRowsOfContent(platform::UITableView&, long section) {
    return handedBackup_ && section == 0 ? 1 : 3;
}

std::optional<std::string> BackupUploadType::titleForHeaderOfContent(platform::UITableView&, long section) {
    if (handedBackup_ && section == 0) return platform::NSLocalizedString(kHandedBackupHeader);
    return std::nullopt;
}

std::shared_ptr<platform::UITableViewCell> BackupUploadType::cellOfContent(platform::UITableView&,
                                                                           const platform::NSIndexPath& indexPath) {
    switch (sourceAt(indexPath)) {
        case Source::HandedBackup: return handedBackupCell_;
        case Source::Wifi: return wifiCell_;
        case Source::ITunes: return iTunesCell_;
        case Source::DocumentsProvider: return documentsProviderCell_;
    }
    // The switch covers the sources that sourceAt returns; this line gives the function a result
    // on every path.
    return documentsProviderCell_;
}

void BackupUploadType::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                        const platform::NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Worked out before restoreHandedBackup reads the waiting file again, since that can change
    // what the index path stands for.
    const Source source = sourceAt(indexPath);
    if (source == Source::HandedBackup) {
        restoreHandedBackup();
    } else if (source == Source::Wifi) {
        // Asked again at the tap, because the icon shows the state of the last appearance and
        // Wi-Fi may have changed since.
        if (WifiServer::isWifiAvailable()) {
            performSegueWithIdentifier(kWifiSegue, {});
        } else {
            promptNoWifiError(*this);
        }
    } else if (source == Source::ITunes) {
        performSegueWithIdentifier(kITunesSegue, {});
    } else {
        // In Import mode the picker delivers a copy of the document, so the restore does not work
        // on the user's original.
        auto picker = std::make_shared<platform::UIDocumentPickerViewController>(backupDocumentTypes(),
                                                                                 platform::UIDocumentPickerMode::Import);
        picker->setDelegate(sharedAs<BackupUploadType>());
        if (platform::UIDevice::currentDevice()->userInterfaceIdiom() == platform::UIUserInterfaceIdiom::Pad) {
            picker->setModalPresentationStyle(platform::UIModalPresentationStyle::Popover);
        }
        presentViewController(picker, true);
    }
}

// Destinations are told apart by type, not by segue identifier. The two upload screens get the
// context for running a restore of their own, while a restore destination gets the file, provided
// one has been chosen.
void BackupUploadType::prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) {
    AdvancedTableViewController::prepareForSegue(segue, sender);
    const auto& destination = segue.destinationViewController();
    if (auto wifi = std::dynamic_pointer_cast<BackupUploadWifi>(destination)) {
        wifi->model = model;
        wifi->isBackupForFirstLaunch = isBackupForFirstLaunch;
    } else if (auto documents = std::dynamic_pointer_cast<BackupUploadFromDoc>(destination)) {
        documents->model = model;
        documents->isBackupForFirstLaunch = isBackupForFirstLaunch;
    } else if (auto restore = std::dynamic_pointer_cast<BackupRestoreDestination>(destination)) {
        if (fileToImport) restore->setFileToImport(*fileToImport);
    }
}

void BackupUploadType::documentPickerDidPickDocumentAtURL(platform::UIDocumentPickerViewController&,
                                                          const std::filesystem::path& url) {
    fileToImport = url;
    std::weak_ptr<BackupUploadType> weak = sharedAs<BackupUploadType>();
    // The picker may still be closing at this point, and UIKit does not present a second
    // controller from one that is already presenting. If this screen goes away during the delay,
    // no password is asked.
    platform::DispatchQueue::main()->after(kPasswordDelay, [weak] {
        if (auto me = weak.lock()) me->askForBackupPassword();
    });
}

// Reads the waiting file again, as it may have been taken since the row was drawn. On false
// nothing is waiting and the table has been reloaded without the row; true means that the password
// step was started, not that the restore succeeded.
bool BackupUploadType::restoreHandedBackup() {
    refreshHandedBackup();
    if (!handedBackup_) {
        if (auto table = tableView()) table->reloadData();
        return false;
    }
    fileToImport = handedBackup_;
    askForBackupPassword();
    return true;
}

// Common step for the handed and the picked file; the caller must set fileToImport first,
// otherwise nothing happens.
void BackupUploadType::askForBackupPassword() {
    if (!fileToImport) return;
    auto me = sharedAs<BackupUploadType>();
    BackupImportManagement::importBackupWithURLFromController(
        *fileToImport, me, std::static_pointer_cast<BackupAuthenticationViewControllerDelegate>(me),
        BackupPasswordRestore::passcodeNotice(isBackupForFirstLaunch, model));
}

// The path argument is ignored: fileToImport names the file for both kinds of source.
void BackupUploadType::backupAuthenticationControllerUserDidEnterBackupPasswordWithPasswordTypeForFilePath(
    BackupAuthenticationViewController& controller, const std::string& entry, const std::string& passwordType,
    const std::string&) {
    if (!fileToImport) return;
    BackupPasswordRestore::Request request{*fileToImport, entry, passwordType, isBackupForFirstLaunch, model};
    std::weak_ptr<BackupUploadType> weak = sharedAs<BackupUploadType>();
    std::function<std::filesystem::path()> keepRestoredFile;
    // fileToImport has a value here, so the two optionals are equal only if handedBackup_ holds
    // the same path. For a picked document keepRestoredFile stays empty and nothing is moved.
    if (handedFiles_ && fileToImport == handedBackup_) {
        // Restored: the handed backup stops waiting (it would be offered
        // again) and is kept in the temporary folder for the next screens.
        keepRestoredFile = [weak, handedFiles = handedFiles_, file = *fileToImport] {
            // The manager and the path are captured by value, so the move works even after the
            // screen is gone. If nothing was moved, the original path is returned. After a move
            // fileToImport must follow the file, because prepareForSegue later sends it to the
            // restore screen.
            const auto moved = handedFiles->prepareBackupToBeOpen();
            if (!moved) return file;
            if (auto me = weak.lock()) {
                me->fileToImport = moved;
                me->handedBackup_.reset();
            }
            return *moved;
        };
    }
    // The completion sets no file: fileToImport was filled when the file was chosen, or updated by
    // keepRestoredFile after a move.
    BackupPasswordRestore::restore(
        request, controller.sharedAs<BackupAuthenticationViewController>(), weak, [weak] {
            auto me = weak.lock();
            if (me) me->performSegueWithIdentifier(BackupTransferStoryboard::kRestoreBackupSegue, {});
        },
        std::move(keepRestoredFile));
}

// A tap has already deselected its row, so there is usually nothing left to clear. fileToImport is
// kept until another choice replaces it.
void BackupUploadType::userDidCancelBackupAuthentication() {
    if (auto table = tableView()) {
        if (auto selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(*selected, true);
    }
}

}  // namespace kestrin
