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

namespace kestrin {

namespace {

template <class Controller>
platform::UIStoryboard::Factory makeTransferScreen() {
    return [](platform::UIStoryboard&) { return std::make_shared<Controller>(); };
}

}  // namespace

void BackupTransferStoryboard::registerStoryboard() {
    using platform::UIStoryboard;
    using Kind = platform::UIStoryboardSegueKind;
    UIStoryboard::registerScene(kName, kImportBackupScene, [](platform::UIStoryboard&) {
        return std::make_shared<BackupUploadType>(FileImportManager::defaultFileImport());
    });
    UIStoryboard::registerScene(kName, kUploadWifiScene, makeTransferScreen<BackupUploadWifi>());
    UIStoryboard::registerScene(kName, kUploadFromDocScene, makeTransferScreen<BackupUploadFromDoc>());
    UIStoryboard::registerScene(kName, kDownloadWifiScene, makeTransferScreen<BackupDownloadWifi>());
    UIStoryboard::registerScene(kName, kOptionsScene, makeTransferScreen<BackupOptionViewController>());
    UIStoryboard::registerScene(kName, kReminderScene, makeTransferScreen<BackupReminderViewController>());
    UIStoryboard::registerScene(kName, BackupAction::kStoryboardIdentifier, makeTransferScreen<BackupAction>());
    // The restore-mode screen that the restoring screens lead to.
    BackupImport::registerScene();

    UIStoryboard::registerSegue(kName, BackupUploadType::kWifiSegue, kImportBackupScene, Kind::Show, kUploadWifiScene);
    UIStoryboard::registerSegue(kName, BackupUploadType::kITunesSegue, kImportBackupScene, Kind::Show,
                                kUploadFromDocScene);
    UIStoryboard::registerSegue(kName, kExportViaWifiSegue, BackupExportStoryboard::kDeliveryScene, Kind::Show, kDownloadWifiScene);
    for (const char* source : {kImportBackupScene, kUploadWifiScene, kUploadFromDocScene}) {
        UIStoryboard::registerSegue(kName, BackupUploadType::kRestoreBackupSegue, source, Kind::Show, BackupImport::kStoryboardIdentifier);
    }
}

}  // namespace kestrin
