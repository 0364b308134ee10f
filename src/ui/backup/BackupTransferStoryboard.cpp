/*
 * Enters the backup transfer scenes and their segues in the UIStoryboard registry under one
 * storyboard name. Scenes are given as factories that build a new controller per call. The segues
 * fan out from the choice of source to the upload screens, and the restoring screens all meet
 * again at the BackupImport scene.
 */
#include "ui/backup/BackupTransferStoryboard.h"

#include "backup/FileImportManager.h"
#include "ui/backup/BackupAction.h"
#include "ui/backup/BackupDownloadWifi.h"
#include "ui/backup/BackupExportStoryboard.h"
#include "ui/backup/BackupImport.h"
#include "ui/backup/BackupOptionViewController.h"
#include "ui/backup/BackupReminderViewController.h"
#include "ui/backup/BackupUploadFromDoc.h"
#include "ui/backup/BackupUploadType.h"
#include "ui/backup/BackupUploadWifi.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/common/BackupStoryboardNames.h"

namespace kestrin {

namespace {

// Serves controllers with a default constructor. Each call makes a fresh object, so no file or
// selection carries over from an earlier showing.
template <class Controller>
platform::UIStoryboard::Factory makeTransferScreen() {
    return [](platform::UIStoryboard&) { return std::make_shared<Controller>(); };
}

}  // namespace

void BackupTransferStoryboard::registerStoryboard() {
    using platform::UIStoryboard;
    using Kind = platform::UIStoryboardSegueKind;
    const std::string board = kBackupStoryboardName;
    // Written out because this controller needs the import manager; defaultFileImport() is called
    // when the factory runs, not at registration.
    UIStoryboard::registerScene(board, kBackupImportScene, [](platform::UIStoryboard&) {
        return std::make_shared<BackupUploadType>(FileImportManager::defaultFileImport());
    });
    UIStoryboard::registerScene(board, kUploadWifiScene, makeTransferScreen<BackupUploadWifi>());
    UIStoryboard::registerScene(board, kUploadFromDocScene, makeTransferScreen<BackupUploadFromDoc>());
    UIStoryboard::registerScene(board, kDownloadWifiScene, makeTransferScreen<BackupDownloadWifi>());
    UIStoryboard::registerScene(board, kBackupOptionsScene, makeTransferScreen<BackupOptionViewController>());
    UIStoryboard::registerScene(board, kReminderScene, makeTransferScreen<BackupReminderViewController>());
    UIStoryboard::registerScene(board, BackupAction::kStoryboardIdentifier, makeTransferScreen<BackupAction>());
    // The restore-mode screen that the restoring screens lead to.
    BackupImport::registerScene();

    UIStoryboard::registerSegue(board, BackupUploadType::kWifiSegue, kBackupImportScene, Kind::Show, kUploadWifiScene);
    UIStoryboard::registerSegue(board, BackupUploadType::kITunesSegue, kBackupImportScene, Kind::Show,
                                kUploadFromDocScene);
    // The source is a scene of the export flow, not one registered above, so both must use the
    // same storyboard name.
    UIStoryboard::registerSegue(board, kExportViaWifiSegue, kBackupDeliveryScene, Kind::Show, kDownloadWifiScene);
    // One identifier is registered for three sources, so each of these screens performs the same
    // segue. Another restoring screen would need its scene added to this list.
    for (const char* source : {kBackupImportScene, kUploadWifiScene, kUploadFromDocScene}) {
        UIStoryboard::registerSegue(board, kRestoreBackupSegue, source, Kind::Show, BackupImport::kStoryboardIdentifier);
    }
}

}  // namespace kestrin
