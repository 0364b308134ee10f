/*
 * Takes a backup from the upload site to the restore screen. An upload is announced by a
 * notification, moves to the main queue and is kept in fileToImport, which then feeds the password
 * prompt, the restore and the segue. The base class drives the start and calls two hooks in a
 * fixed order: the permission check first, then the emptying of the upload folder.
 */
#include "ui/backup/BackupUploadWifi.h"

#include "backup/http/MyHTTPUploadConnection.h"
#include "backup/http/WifiManager.h"
#include "backup/http/WifiServer.h"
#include "ui/backup/BackupAuthenticationViewController.h"
#include "ui/backup/BackupImportManagement.h"
#include "ui/backup/BackupPasswordRestore.h"
#include "ui/backup/BackupRestoreDestination.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "ui/backup/BackupTransferStoryboard.h"

namespace kestrin {

BackupUploadWifi::BackupUploadWifi() : BackupWifi(WifiManager::UploadMode) {}

void BackupUploadWifi::viewDidLoad() {
    BackupWifi::viewDidLoad();
    setTitle(std::string("Wi-Fi"));
}

bool BackupUploadWifi::canStartServer() {
    // The temporary folder holds the backup being written: nothing is
    // cleared and no site starts until it is done.
    if (!BackupImportManagement::isBackingUp()) return true;
    // The base shows this text as the header of section 0 and drops the footer. It stays until a
    // later start is allowed and prepareBeforeStart resets it.
    refusalText = kBackingUpHeader;
    return false;
}

void BackupUploadWifi::prepareBeforeStart() {
    refusalText.reset();
    // Only the upload folder is emptied, never the whole temporary folder.
    std::error_code error;
    // The error_code overload does not throw: a failure is logged and the start goes on. A folder
    // that does not exist is no error.
    std::filesystem::remove_all(WifiServer::uploadFolder(), error);
    if (error) DDLogError("upload folder not emptied: {}", error.message());
}

void BackupUploadWifi::viewDidAppear(bool animated) {
    BackupWifi::viewDidAppear(animated);
    // Held weakly in both blocks, so an upload announced after the screen is gone is dropped.
    std::weak_ptr<BackupUploadWifi> weak = sharedAs<BackupUploadWifi>();
    // Posted on the server's connection thread: only the main queue acts.
    observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        MyHTTPUploadConnection::kNewFileUploadedNotification, nullptr, [weak](const platform::NSNotification& note) {
            // Copied out here because the queued block runs after this notification has been
            // handled.
            const std::string path = note.userInfo[MyHTTPUploadConnection::kFileKey].stringOr();
            platform::DispatchQueue::main()->async([weak, path] {
                if (auto me = weak.lock()) me->fileHasBeenUploaded(path);
            });
        });
}

void BackupUploadWifi::viewWillDisappear(bool animated) {
    BackupWifi::viewWillDisappear(animated);
    // The base has already dropped the observer, so no new upload is picked up while the site
    // stops. Does nothing when no site was started.
    stopServer();
}

void BackupUploadWifi::fileHasBeenUploaded(const std::filesystem::path& file) {
    if (file.empty()) return;
    if (platform::UIApplication::sharedApplication()->applicationState() == platform::UIApplicationState::Background) {
        return;
    }
    // Set before asking, since the prompt, the restore and the segue read the file from here.
    fileToImport = file;
    askBackupPassword();
}

void BackupUploadWifi::askBackupPassword() {
    if (!fileToImport) return;
    auto me = sharedAs<BackupUploadWifi>();
    // The delegate pointer shares ownership with me but points at the delegate base of this
    // object, so whoever holds it keeps the whole screen alive.
    BackupImportManagement::importBackupWithURLFromController(*fileToImport, me,
                                                              std::shared_ptr<BackupAuthenticationViewControllerDelegate>(me, this),
                                                              BackupPasswordRestore::passcodeNotice(isBackupForFirstLaunch, model));
}

void BackupUploadWifi::backupAuthenticationControllerUserDidEnterBackupPasswordWithPasswordTypeForFilePath(
    BackupAuthenticationViewController& controller, const std::string& entry, const std::string& passwordType,
    const std::string&) {
    if (!fileToImport) return;
    // The file comes from fileToImport; the path parameter is ignored.
    BackupPasswordRestore::Request request{*fileToImport, entry, passwordType, isBackupForFirstLaunch, model};
    std::weak_ptr<BackupUploadWifi> weak = sharedAs<BackupUploadWifi>();
    BackupPasswordRestore::restore(request, controller.sharedAs<BackupAuthenticationViewController>(), weak, [weak] {
        if (auto me = weak.lock()) me->performSegueWithIdentifier(BackupTransferStoryboard::kRestoreBackupSegue, {});
    });
}

void BackupUploadWifi::prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) {
    BackupWifi::prepareForSegue(segue, sender);
    if (segue.identifier() != BackupTransferStoryboard::kRestoreBackupSegue || !fileToImport) return;
    // A destination that does not implement BackupRestoreDestination opens without being given the
    // file.
    if (auto destination = std::dynamic_pointer_cast<BackupRestoreDestination>(segue.destinationViewController())) {
        destination->setFileToImport(*fileToImport);
    }
}

}  // namespace kestrin
