#pragma once

namespace kestrin {

// The backup screens' storyboard and the scenes that screens below them open
// (the settings rows, the delivery of the cards' PDF); the backup screens
// register them (BackupTransferStoryboard, BackupExportStoryboard).
inline constexpr const char* kBackupStoryboardName = "BackupStoryBoard";
inline constexpr const char* kBackupImportScene = "ImportBackup";
inline constexpr const char* kBackupOptionsScene = "BackupAdvancedSettings";
inline constexpr const char* kBackupExportScene = "BackupExportInitialTableViewController";
inline constexpr const char* kBackupDeliveryScene = "BackupExport";

}  // namespace kestrin
