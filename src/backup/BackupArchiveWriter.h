#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/ImportExportUtil.h"

namespace kestrin {

// Writes the backup archive of every store the user sees: their file trees
// merged under "RootUserDocument", their key records under "contextKeys", the
// data keys in "keys.plist" and, for an automatic backup, the header "bs";
// zipped with the archive password into the export folder "BACKUP".
//
// The stores are read on the main thread first (paths, category item counts);
// the size check, the staging (hard links in "BACKUP/content") and the zip run
// on a global queue. A failed placement fails the backup; a partial archive
// and the staging folder are deleted at the end; "lastBackupName" is written
// only after a good archive. One backup at a time.
class BackupArchiveWriter {
public:
    struct StoreSnapshot {
        std::filesystem::path tree;
        std::filesystem::path keyRecords;
    };
    struct Snapshot {
        std::vector<StoreSnapshot> stores;
        // Items of the categories that are not excluded (compared without case).
        int64_t itemCount = 0;
    };
    using SizeMeasurer = std::function<int64_t(const std::filesystem::path&)>;

    // See ImportExportUtil::createCrossPlateformBackupWithUserPassword. Main thread.
    static void write(const std::optional<std::string>& password, const std::vector<std::string>& excludedCategoryIDs,
                      const ImportExportUtil::Progress& progress, const ImportExportUtil::TextCompletion& completion);

    // The stores of the user, read on the main thread.
    static Snapshot snapshot(const std::vector<std::string>& excludedCategoryIDs);
    // "yyyy-MM-dd_HH-mm-ss_(N_items).vqbx", or for an automatic backup the
    // short date ("/" as "-"), the device name without spaces, N and the
    // medium time (":" as "-"): "3-1-16_AnnaiPhone_(42_items)_2-05-09 PM.vqbd".
    static std::string backupName(bool automatic, int64_t itemCount);

    // Replaces how the size of a folder is measured (tests); null restores it.
    static void setSizeMeasurer(SizeMeasurer measurer);
    // Whether a backup is being written.
    static bool isRunning();
};

}  // namespace kestrin
