#pragma once

#include <filesystem>

namespace kestrin {

// A screen that a restoring screen leads to with the restored backup file
// (the restore-mode screen "BackupImport", reached by "RestoreBackup"): the
// segue hands the file over through this interface.
class BackupRestoreDestination {
public:
    virtual ~BackupRestoreDestination() = default;
    virtual void setFileToImport(const std::filesystem::path& file) = 0;
};

}  // namespace kestrin
