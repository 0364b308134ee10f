/*
 * Offers one finished export file through up to four routes and clears up when the screen closes.
 * The caller supplies the file and the PDF flag before the view loads, because viewDidLoad fixes
 * the title and the list of rows from that flag. A tap is matched to a route by comparing cell
 * pointers, and the mail and Wi-Fi routes first pass through the size question. Results come back
 * through the mail and document picker delegate calls. Closures given to buttons and alerts hold
 * the screen weakly, so none of them keeps it, or a PDF awaiting removal, alive.
 */
#include "ui/backup/BackupExport.h"

#include <system_error>

#include "backup/ImportExportUtil.h"
#include "backup/http/WifiServer.h"
#include "ui/backup/BackupExportToiTunes.h"
#include "ui/backup/BackupTransferStoryboard.h"
#include "ui/backup/BackupUploadType.h"
#include "items/TextFormat.h"
#include "media/iOSMacImage.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "ui/common/MultilineFooter.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/TimePickerModel.h"
#include "settings/UIFont+kestrin.h"
#include "store/ErrorManagement.h"
#include "store/NSURL+file_information.h"
#include "ZMExtensions/UIViewController+Alerts.h"

namespace kestrin {

namespace {

constexpr const char* kMailMimeBackup = "application/zip";
constexpr const char* kMailMimePDF = "application/pdf";
constexpr const char* kNoMailMessage = "This device cannot send emails. Please set up an account.";

// Builds one route row. The Subtitle style is what gives the row a second line: it starts empty,
// and currentAvailableExportModes later fills it for Wi-Fi when there is no connection.
std::shared_ptr<platform::UITableViewCell> makeCell(const char* title, const char* image, bool disclosure) {
    auto cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle, std::string());
    cell->textLabel()->setText(platform::NSLocalizedString(title));
    cell->textLabel()->setFont(customBody());
    cell->detailTextLabel()->setText(std::string());
    cell->imageView()->setImage(iOSMacImage::imageNamed(image));
    cell->setAccessoryType(disclosure ? platform::UITableViewCellAccessoryType::DisclosureIndicator
                                      : platform::UITableViewCellAccessoryType::None);
    return cell;
}

}  // namespace

BackupExport::BackupExport() : AdvancedTableViewController(platform::UITableViewStyle::Grouped) {}

// Covers the ways of leaving that do not pass through doneButton. After doneButton has run, this
// second removal finds no file and does nothing.
BackupExport::~BackupExport() { removePDFExport(); }

// Acts only on a PDF export: a backup file stays on disk after the screen closes. Calling it
// repeatedly is harmless, since removing a path that no longer exists is not an error for
// std::filesystem::remove.
void BackupExport::removePDFExport() {
    // A PDF export is the vault in the clear (or under the user's key): it
    // does not outlive its delivery screen.
    if (!isPDFExport_ || !backupFileURL_) return;
    // The error_code overload reports failure without throwing a filesystem error, which matters
    // because the destructor calls this too and an exception leaving a destructor ends the
    // program.
    std::error_code ec;
    std::filesystem::remove(*backupFileURL_, ec);
}

void BackupExport::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    setTitle(std::string(isPDFExport_ ? "Export as PDF" : "Export Backup"));
    // sharedAs needs the screen to be owned by a shared_ptr already, so this is done here and not
    // in the constructor. The weak copy keeps the bar button, which the screen owns, from owning
    // the screen in return.
    std::weak_ptr<BackupExport> weak = sharedAs<BackupExport>();
    auto done = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Done);
    done->setTargetAction(weak, "doneButton:", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->doneButton();
    });
    navigationItem()->setRightBarButtonItem(done);
    // The rows are built once per load. A later change of the PDF flag or of the Wi-Fi state does
    // not alter this list, which is why the Wi-Fi route checks the connection again when tapped.
    availableExportModes_ = currentAvailableExportModes();
}

// Replaces the four cell members as well as returning the list. Taps are recognised by comparing
// against those members, so availableExportModes_ has to hold the result of the latest call; cells
// from an earlier call would match no route.
std::vector<std::shared_ptr<platform::UITableViewCell>> BackupExport::currentAvailableExportModes() {
    iTunesCell_ = makeCell(kITunesTitle, "BackupiTunes-tv-icon", true);
    const bool wifi = WifiServer::isWifiAvailable();
    // A missing connection changes the icon and the second line but keeps the row, so a tap can
    // still explain the problem.
    wifiCell_ = makeCell(kWifiTitle, wifi ? "BackupWifi-tv-icon" : "BackupWifiNotAvailable-tv-icon", true);
    if (!wifi) wifiCell_->detailTextLabel()->setText(platform::NSLocalizedString(kNoWifiDetail));
    mailCell_ = makeCell(kMailTitle, "BackupEmail-tv-icon", false);
    documentsProviderCell_ = makeCell(kDocumentsProviderTitle, "BackupiCloud-tv-icon", false);
    // The Wi-Fi cell exists for a PDF too but is left out of the list, so it cannot be tapped: a
    // PDF gets three rows and a backup four.
    if (isPDFExport_) return {iTunesCell_, mailCell_, documentsProviderCell_};
    return {iTunesCell_, wifiCell_, mailCell_, documentsProviderCell_};
}

// Gives 0 when no file is set. The size checks in the tap handler are reached only after the file
// has been found to be set.
int64_t BackupExport::fileSize() const {
    return backupFileURL_ ? file_information::sizeInBytes(*backupFileURL_) : 0;
}

std::string BackupExport::localizedFileSize() const {
    return backupFileURL_ ? file_information::localizedSize(*backupFileURL_).value_or(std::string()) : std::string();
}

// An unset file or an unreadable size leaves its place empty instead of failing. With a file named
// a.zip the text is the heading, then "a.zip", then the size in brackets, each on its own line.
std::string BackupExport::backupMessage() const {
    const std::string heading = platform::NSLocalizedString(isPDFExport_ ? kPDFHeading : kBackupHeading);
    const std::string name = backupFileURL_ ? backupFileURL_->filename().string() : std::string();
    return TextFormat::fillFormat("%@\n%@\n (%@)", {heading, name, localizedFileSize()});
}

// Section 0 has no rows and exists only to carry the footer text above the routes, which all sit
// in section 1.
long BackupExport::numberOfRowsOfContent(platform::UITableView&, long section) {
    return section == 1 ? static_cast<long>(availableExportModes_.size()) : 0;
}

std::shared_ptr<platform::UITableViewCell> BackupExport::cellOfContent(platform::UITableView&,
                                                                       const platform::NSIndexPath& indexPath) {
    // The row is checked for being negative before the cast to size_t, where -1 would turn into a
    // huge index. Callers must accept the null cell returned for a position outside the list.
    if (indexPath.section != 1 || indexPath.row < 0 ||
        indexPath.row >= static_cast<long>(availableExportModes_.size()))
        return nullptr;
    return availableExportModes_[static_cast<std::size_t>(indexPath.row)];
}

std::optional<std::string> BackupExport::titleForFooterOfContent(platform::UITableView&, long section) {
    if (section != 0) return std::nullopt;
    return backupMessage();
}

// Used by the Cancel button of the size question, which may be pressed after the row has already
// been deselected; in that case there is no selected row and nothing happens.
void BackupExport::deselectSelectedRow() {
    auto table = tableView();
    if (!table) return;
    if (const auto selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(*selected, true);
}

void BackupExport::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                    const platform::NSIndexPath& indexPath) {
    const auto cell = cellOfContent(tableView, indexPath);
    std::weak_ptr<BackupExport> weak = sharedAs<BackupExport>();
    // Without a file no route can work, so the tap only clears the highlight. This check also
    // guards the dereference of backupFileURL_ for the document picker below.
    if (!cell || !backupFileURL_) {
        tableView.deselectRowAtIndexPath(indexPath, true);
        return;
    }
    // Routes are told apart by cell identity and not by row number, because the numbers shift
    // between the two kinds of export: mail is row 2 for a backup but row 1 for a PDF.
    if (cell == mailCell_) {
        executeOrCancelBlock([weak] { if (auto me = weak.lock()) me->exportByMail(); },
                             ImportExportUtil::isFileSizeForBackupExportMailOK(fileSize()));
    } else if (cell == iTunesCell_) {
        performSegueWithIdentifier(kExportToItunesSegue, {});
    } else if (cell == wifiCell_) {
        // Asks for the connection afresh, since the cell shows the state from when the view
        // loaded. Wi-Fi may have come or gone in the meantime.
        if (WifiServer::isWifiAvailable()) {
            executeOrCancelBlock([weak] { if (auto me = weak.lock()) me->exportViaWifi(); },
                                 ImportExportUtil::isFileSizeForBackupExportWifiOK(fileSize()));
        } else {
            BackupUploadType::promptNoWifiError(*this);
        }
    } else if (cell == documentsProviderCell_) {
        auto picker = std::make_shared<platform::UIDocumentPickerViewController>(
            *backupFileURL_, platform::UIDocumentPickerMode::ExportToService);
        picker->setDelegate(sharedAs<BackupExport>());
        presentViewController(picker, true);
    }
    // Reached by every route, also while the size question is still on screen, so the highlight
    // does not wait for the user's answer.
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// With the condition true the block runs at once, before this returns. Otherwise it runs later
// from Continue, or not at all after Cancel, so the caller must not rely on it having run.
void BackupExport::executeOrCancelBlock(std::function<void()> block, bool condition) {
    if (condition) {
        if (block) block();
        return;
    }
    // The block is copied into the Continue action and outlives this call. It should therefore
    // capture the screen weakly, as both callers here do, and must not refer to local variables.
    std::weak_ptr<BackupExport> weak = sharedAs<BackupExport>();
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        platform::NSLocalizedString(kSizeQuestionTitle),
        TextFormat::fillFormat(platform::NSLocalizedString(kSizeQuestion), {localizedFileSize()}),
        platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("Cancel"), platform::UIAlertActionStyle::Cancel,
        [weak](platform::UIAlertAction&) { if (auto me = weak.lock()) me->deselectSelectedRow(); }));
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("Continue"), platform::UIAlertActionStyle::Default,
        [block](platform::UIAlertAction&) { if (block) block(); }));
    presentViewController(alert, true);
}

void BackupExport::exportByMail() {
    if (!backupFileURL_) return;
    // Checked before the composer is created, so a device without a mail account gets an alert and
    // no composer is shown.
    if (!platform::MFMailComposeViewController::canSendMail()) {
        zm::showAlert(*this, platform::NSLocalizedString("Error"), platform::NSLocalizedString(kNoMailMessage));
        return;
    }
    auto composer = std::make_shared<platform::MFMailComposeViewController>();
    composer->setMailComposeDelegate(sharedAs<BackupExport>());
    composer->setSubject(platform::NSLocalizedString(isPDFExport_ ? kPDFSubject : kBackupSubject));
    composer->setMessageBody(isPDFExport_ ? std::string() : platform::NSLocalizedString(kBackupBody), false);
    // Streamed from the file when the mail goes: a file past the size warning
    // is never read into memory whole.
    composer->addAttachmentFile(*backupFileURL_, isPDFExport_ ? kMailMimePDF : kMailMimeBackup,
                                backupFileURL_->filename().string());
    composer->setModalPresentationStyle(platform::UIModalPresentationStyle::PageSheet);
    presentViewController(composer, true);
}

// Called when the user is finished with the composer. Only a saved or sent mail counts as a backup
// handed over; a failure is shown and a cancel changes nothing.
void BackupExport::mailComposeControllerDidFinishWithResultError(platform::MFMailComposeViewController& controller,
                                                                 platform::MFMailComposeResult result,
                                                                 const std::optional<platform::Error>& error) {
    switch (result) {
        case platform::MFMailComposeResult::Failed:
            ErrorManagement::displayCriticalError(
                error.value_or(platform::Error::withDescription("mailCompose", 0, "the mail failed")), kMailErrorContext);
            break;
        case platform::MFMailComposeResult::Saved:
        case platform::MFMailComposeResult::Sent:
            TimePickerModel::backupDone();
            break;
        case platform::MFMailComposeResult::Cancelled:
            break;
    }
    // Runs for every result, because the composer stays on screen until its delegate dismisses it.
    controller.dismissViewControllerAnimated(true);
}

void BackupExport::exportViaWifi() {
    // The download screen serves the file; a transfer that cannot start is
    // no backup handed over.
    if (performSegueWithIdentifier(BackupTransferStoryboard::kExportViaWifiSegue, {})) TimePickerModel::backupDone();
}

// Runs for each segue leaving this screen. The cast picks out the file-sharing screen, the one
// destination that is given the file here; for other destinations it yields null and the block is
// skipped.
void BackupExport::prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) {
    AdvancedTableViewController::prepareForSegue(segue, sender);
    if (auto iTunes = std::dynamic_pointer_cast<BackupExportToiTunes>(segue.destinationViewController())) {
        if (backupFileURL_) iTunes->setBackupFileURL(*backupFileURL_);
    }
}

void BackupExport::documentPickerDidPickDocumentAtURL(platform::UIDocumentPickerViewController&,
                                                      const std::filesystem::path& url) {
    // The user learns where the file went before the screen closes: only the
    // cloud drive reaches the other devices.
    const bool inCloudDrive = platform::UIDocumentPickerViewController::locationNameOfURL(url) ==
                              platform::UIDocumentPickerViewController::kCloudDriveName;
    const std::string message = TextFormat::fillFormat(
        platform::NSLocalizedString(inCloudDrive ? kSavedToCloudDriveMessage : kSavedOnDeviceMessage),
        {url.filename().string()});
    // Closing waits until the alert is answered, since doneButton dismisses the flow and the
    // message would go with it. For a PDF it also removes the local file, after the picker has
    // reported its destination.
    std::weak_ptr<BackupExport> weak = sharedAs<BackupExport>();
    zm::showAlert(*this, platform::NSLocalizedString(inCloudDrive ? kSavedToCloudDriveTitle : kSavedOnDeviceTitle),
                  message, [weak] {
                      if (auto me = weak.lock()) me->doneButton();
                  });
}

// Removes the file before dismissing, so a PDF is gone even if something else keeps this object
// alive for longer.
void BackupExport::doneButton() {
    removePDFExport();
    zm::dismissController(*this);
}

// The view and the height below come from the same text, so they must change together or the
// footer would be cut off or leave a gap. A section without text has no view and takes the
// automatic height.
std::shared_ptr<platform::UIView> BackupExport::tableViewViewForFooterInSection(platform::UITableView& tableView,
                                                                         long section) {
    const auto text = tableViewTitleForFooterInSection(tableView, section);
    return text ? MultilineFooter::view(*text) : nullptr;
}

double BackupExport::tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) {
    const auto text = tableViewTitleForFooterInSection(tableView, section);
    return text ? MultilineFooter::height(*text) : platform::UITableViewAutomaticDimension;
}

}  // namespace kestrin
