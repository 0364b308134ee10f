#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backup/BackupTaskRunner.h"
#include "backup/ImportExportUtil.h"

namespace kestrin {

class ContextObject;

// The readers of the backups of earlier versions, both zip archives under the
// backup password itself, both carrying the key file in its older form:
// - the universal backup ("vqbu"): "keys" and the whole folder of one store
//   as "FileStructure" (a store that lived in iCloud keeps its database in
//   "icloudDB.nosync");
// - the database backup ("vqbk"): "keys", "UserKestrin.sqlite" and the
//   store's other files flattened as "<folder>~<name>".
// Both empty the import store first, fill it and merge the keys into the key
// file of the receiving store; the archived database is checked
// (LegacyDatabaseCheck) before the import store opens it. Main thread; work
// on a global queue; progress and the single completion on the main thread.
// The caller holds the restore's single-flight guard.
class LegacyBackupReader {
public:
    static constexpr const char* kUnzippedFolder = "UNZIPPED_FILE";
    static constexpr const char* kKeysEntry = "keys";
    static constexpr const char* kICloudDatabaseFolder = "icloudDB.nosync";

    // Progress 0.1, 0.8 and 1.0. (YES, path of "FileStructure" in the restore
    // folder) on success; (NO, that path) when the store folder could not be
    // moved or its database fails the check; (NO, none) otherwise.
    static void restoreUniversalBackup(const std::filesystem::path& path, const std::string& password,
                                       const std::shared_ptr<ContextObject>& mergeKeyContext,
                                       const ImportExportUtil::Progress& progress,
                                       const ImportExportUtil::TextCompletion& completion);

    // Progress from the task runner (0, then each fifth). (YES, none) when
    // every task ran, the database passed the check and the import store
    // opened again; (NO, none) otherwise. A cancel before a task stops the
    // run and leaves the unpacked folder in place.
    static void restoreDatabaseBackup(const std::filesystem::path& path,
                                      const std::shared_ptr<ContextObject>& importContext, const std::string& password,
                                      const std::shared_ptr<ContextObject>& mergeKeyContext,
                                      const ImportExportUtil::Cancel& cancel,
                                      const ImportExportUtil::Progress& progress,
                                      const ImportExportUtil::TextCompletion& completion);

    // The five tasks of a database backup unpacked in `unzipDir`: its "keys"
    // to the import store's key file, the three-form merge of that file into
    // the key file of `mergeKeyContext`, the flattened files into the store
    // folder of `context`, the database into place, the unpacked folder
    // removed. Main thread.
    static std::vector<BackupTaskRunner::Task> restoreTaskInContext(
        const std::shared_ptr<ContextObject>& context, const std::string& password,
        const std::filesystem::path& unzipDir, const std::shared_ptr<ContextObject>& mergeKeyContext,
        const std::shared_ptr<ContextObject>& importContext);
};

}  // namespace kestrin
