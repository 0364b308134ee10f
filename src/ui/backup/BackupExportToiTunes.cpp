/*
 * Copies an already exported file into the public Documents folder and reports the result on a
 * table screen. viewDidLoad puts up the waiting look and queues exportToItunesSharedDoc, which
 * ends the wait and either shows an error or sets exported_ and reloads the table. The header text
 * depends on that flag, so it appears after a good copy. The file URL has to be set before the
 * queued copy runs, or the copy ends in an error.
 */
#include "ui/backup/BackupExportToiTunes.h"

#include "backup/BackupPublisher.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableView.h"
#include "settings/TimePickerModel.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "ZMExtensions/UIViewController+Alerts.h"

namespace kestrin {

BackupExportToiTunes::BackupExportToiTunes() : AdvancedTableViewController(platform::UITableViewStyle::Grouped) {}

void BackupExportToiTunes::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    setTitle(std::string("Export to iTunes"));
    std::weak_ptr<BackupExportToiTunes> weak = sharedAs<BackupExportToiTunes>();
    auto done = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Done);
    done->setTargetAction(weak, "doneButton:", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->doneButton();
    });
    navigationItem()->setRightBarButtonItem(done);
    // The copy runs on the main queue once the waiting look is drawn.
    waitWithActivityIndicatorAndMessage(platform::NSLocalizedString(kExportingText));
    platform::DispatchQueue::main()->async([weak] {
        if (auto me = weak.lock()) me->exportToItunesSharedDoc();
    });
}

bool BackupExportToiTunes::exportToItunesSharedDoc() {
    platform::Error error;
    const auto folder = EncFileManagement::dirPublicDocument();
    bool copied = false;
    // A missing file and a missing folder become errors 1 and 2, so they share the reporting path
    // of a failed copy.
    if (!backupFileURL_) {
        error = platform::Error::withDescription(kErrorContext, 1, "there is no file to export");
    } else if (!folder) {
        error = platform::Error::withDescription(kErrorContext, 2, "the Documents folder cannot be made");
    } else {
        copied = BackupPublisher::publishFile(*backupFileURL_, *folder, std::string(), &error);
    }
    // Ends the wait before the result is examined, so the indicator goes on failure too.
    if (isWaiting()) stopWait();
    if (!copied) {
        ErrorManagement::displayCriticalError(error, kErrorContext);
        return false;
    }
    // Set before the reload, because titleForHeaderOfContent reads it.
    exported_ = true;
    if (auto table = tableView()) table->reloadData();
    TimePickerModel::backupDone();
    return true;
}

std::optional<std::string> BackupExportToiTunes::titleForHeaderOfContent(platform::UITableView&, long section) {
    if (section != 0 || !exported_) return std::nullopt;
    return kDoneHeader;
}

void BackupExportToiTunes::doneButton() { zm::dismissController(*this); }

}  // namespace kestrin
