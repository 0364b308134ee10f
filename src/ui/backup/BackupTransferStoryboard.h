#pragma once

namespace kestrin {

// The transfer and options scenes of the storyboard "BackupStoryBoard"
// (kBackupStoryboardName, with the scenes that other screens open): the
// choice of a backup's source ("ImportBackup") with its Wi-Fi upload and
// Documents-folder screens, the Wi-Fi download screen reached from the
// export ("exportViaWIFI"), the backup options ("BackupAdvancedSettings") and
// the reminder ("backupReminder"). The restore-mode screen that
// "RestoreBackup" leads to is registered with the restore screens; until it
// is, that segue logs and does nothing. Main thread.
class BackupTransferStoryboard {
public:
    static constexpr const char* kUploadWifiScene = "BackupUploadWifi";
    static constexpr const char* kUploadFromDocScene = "BackupUploadFromDoc";
    static constexpr const char* kDownloadWifiScene = "BackupDownloadWifi";
    static constexpr const char* kReminderScene = "backupReminder";
    static constexpr const char* kExportViaWifiSegue = "exportViaWIFI";
    // From each restoring screen to the restore-mode screen.
    static constexpr const char* kRestoreBackupSegue = "RestoreBackup";

    static void registerStoryboard();
};

}  // namespace kestrin
