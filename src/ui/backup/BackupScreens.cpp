/*
 * Delegates registration to each backup screen or storyboard class, so scene names and segues stay
 * with their owners; only the USB import is told which storyboard to join, the one named by
 * CreateNewCardViewController.
 */
#include "ui/backup/BackupScreens.h"

#include "ui/backup/BackupAuthenticationViewController.h"
#include "ui/backup/BackupExportStoryboard.h"
#include "ui/backup/BackupOpenBackup.h"
#include "ui/backup/BackupTransferStoryboard.h"
#include "ui/backup/ImportFromUSBViewController.h"
#include "ui/edit/CreateNewCardViewController.h"

namespace kestrin {

void BackupScreens::registerScreens() {
    BackupTransferStoryboard::registerStoryboard();
    BackupExportStoryboard::registerStoryboard();
    BackupAuthenticationViewController::registerStoryboard();
    BackupOpenBackup::registerScene();
    ImportFromUSBViewController::registerScene(CreateNewCardViewController::kStoryboardName);
}

}  // namespace kestrin
