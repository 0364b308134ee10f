/*
 * Fills the backup storyboard's registry with the export scenes and the segues that join them.
 * Scenes are stored as factories, so no controller is built here. The segues run from the section
 * chooser to the key screen, from there to the delivery screen and on to the iTunes copy; none
 * registered here starts at the first screen.
 */
#include "ui/backup/BackupExportStoryboard.h"

#include "ui/backup/BackupCreateZip.h"
#include "ui/backup/BackupExport.h"
#include "ui/backup/BackupExportInitialTableViewController.h"
#include "ui/backup/BackupExportToiTunes.h"
#include "ui/backup/BackupSectionChooser.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/backup/BackupTransferStoryboard.h"
#include "ui/common/BackupStoryboardNames.h"

namespace kestrin {

namespace {

// Default-constructs the controller and ignores the storyboard passed in, so Controller needs a
// public constructor without arguments.
template <class Controller>
platform::UIStoryboard::Factory make() {
    return [](platform::UIStoryboard&) { return std::make_shared<Controller>(); };
}

}  // namespace

void BackupExportStoryboard::registerStoryboard() {
    using platform::UIStoryboard;
    using Kind = platform::UIStoryboardSegueKind;
    const std::string board = kBackupStoryboardName;
    UIStoryboard::registerScene(board, kBackupExportScene, make<BackupExportInitialTableViewController>());
    UIStoryboard::registerScene(board, kSectionChooserScene, make<BackupSectionChooser>());
    UIStoryboard::registerScene(board, kKeyScene, make<BackupCreateZip>());
    UIStoryboard::registerScene(board, kBackupDeliveryScene, make<BackupExport>());
    UIStoryboard::registerScene(board, kToiTunesScene, make<BackupExportToiTunes>());
    // Each segue identifier is a constant of the controller the segue starts from.
    UIStoryboard::registerSegue(board, BackupCreateZip::kExportBackupSegue, kKeyScene, Kind::Show, kBackupDeliveryScene);
    UIStoryboard::registerSegue(board, BackupSectionChooser::kCreateZipSegue, kSectionChooserScene, Kind::Show,
                                kKeyScene);
    UIStoryboard::registerSegue(board, BackupExport::kExportToItunesSegue, kBackupDeliveryScene, Kind::Show,
                                kToiTunesScene);
}

}  // namespace kestrin
