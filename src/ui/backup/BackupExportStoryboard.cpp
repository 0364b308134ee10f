#include "ui/backup/BackupExportStoryboard.h"

#include "ui/backup/BackupCreateZip.h"
#include "ui/backup/BackupExport.h"
#include "ui/backup/BackupExportInitialTableViewController.h"
#include "ui/backup/BackupExportToiTunes.h"
#include "ui/backup/BackupSectionChooser.h"
#include "platform/uikit/UIStoryboard.h"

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
    UIStoryboard::registerScene(kName, kInitialScene, make<BackupExportInitialTableViewController>());
    UIStoryboard::registerScene(kName, kSectionChooserScene, make<BackupSectionChooser>());
    UIStoryboard::registerScene(kName, kKeyScene, make<BackupCreateZip>());
    UIStoryboard::registerScene(kName, kDeliveryScene, make<BackupExport>());
    UIStoryboard::registerScene(kName, kToiTunesScene, make<BackupExportToiTunes>());
    UIStoryboard::registerSegue(kName, BackupCreateZip::kExportBackupSegue, kKeyScene, Kind::Show, kDeliveryScene);
    UIStoryboard::registerSegue(kName, BackupSectionChooser::kCreateZipSegue, kSectionChooserScene, Kind::Show,
                                kKeyScene);
    UIStoryboard::registerSegue(kName, BackupExport::kExportToItunesSegue, kDeliveryScene, Kind::Show,
                                kToiTunesScene);
}

}  // namespace kestrin
