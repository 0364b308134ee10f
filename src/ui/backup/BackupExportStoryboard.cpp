#include "ui/backup/BackupExportStoryboard.h"

#include "ui/backup/BackupCreateZip.h"
#include "ui/backup/BackupExport.h"
#include "ui/backup/BackupExportInitialTableViewController.h"
#include "ui/backup/BackupExportToiTunes.h"
#include "ui/backup/BackupSectionChooser.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/backup/BackupTransferStoryboard.h"

namespace kestrin {

namespace {

template <class Controller>
platform::UIStoryboard::Factory make() {
    return [](platform::UIStoryboard&) { return std::make_shared<Controller>(); };
}

}  // namespace

void BackupExportStoryboard::registerStoryboard() {
    using platform::UIStoryboard;
    using Kind = platform::UIStoryboardSegueKind;
    UIStoryboard::registerScene(BackupTransferStoryboard::kName, BackupExportInitialTableViewController::kStoryboardIdentifier, make<BackupExportInitialTableViewController>());
    UIStoryboard::registerScene(BackupTransferStoryboard::kName, kSectionChooserScene, make<BackupSectionChooser>());
    UIStoryboard::registerScene(BackupTransferStoryboard::kName, kKeyScene, make<BackupCreateZip>());
    UIStoryboard::registerScene(BackupTransferStoryboard::kName, kDeliveryScene, make<BackupExport>());
    UIStoryboard::registerScene(BackupTransferStoryboard::kName, kToiTunesScene, make<BackupExportToiTunes>());
    UIStoryboard::registerSegue(BackupTransferStoryboard::kName, BackupCreateZip::kExportBackupSegue, kKeyScene, Kind::Show, kDeliveryScene);
    UIStoryboard::registerSegue(BackupTransferStoryboard::kName, BackupSectionChooser::kCreateZipSegue, kSectionChooserScene, Kind::Show,
                                kKeyScene);
    UIStoryboard::registerSegue(BackupTransferStoryboard::kName, BackupExport::kExportToItunesSegue, kDeliveryScene, Kind::Show,
                                kToiTunesScene);
}

}  // namespace kestrin
