#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "backup/ImportExportUtil.h"
#include "crypto/DataKeyFactory.h"

namespace kestrin {

class ContextObject;

// Restores a backup file into the import store "FileContextImportBackup" and
// merges its data keys into the key file of the store that receives them.
// The reader goes by the file's kind: vqbx, vqbd and vqbz here, vqbu and vqbk
// through the legacy readers. One restore at a time: a second start while
// one runs completes with (NO, none).
//
// A current archive is unpacked into the restore folder "RESTORE" (an
// automatic one may lie there already, unpacked when its header was read: it
// is used only when the recorded file is the same path, size and
// modification time, otherwise it is unpacked again). Its keys are opened
// with the backup key, then the device key of the header, then the 81 TriPin
// candidates; the tree and key records are moved into the import store and a
// desktop tree repaired; then the keys are merged (a first installation first
// hands the matching passcode to its installer) and the database built from
// the tree on the main thread. A failed move ends the restore before any
// passcode or key changes. Progress 0.1 (not for vqbd), 0.5, 0.8 and 1.0.
class BackupRestoreEngine {
public:
    static void restore(const std::optional<std::filesystem::path>& path,
                        const std::shared_ptr<ContextObject>& importContext, const std::string& password,
                        const std::shared_ptr<ContextObject>& mergeKeyContext, const ImportExportUtil::Cancel& cancel,
                        const ImportExportUtil::Progress& progress, const ImportExportUtil::TextCompletion& completion);

    // The legacy readers (LegacyBackupReader) under the same guard: a second
    // start while a restore runs completes with (NO, none).
    static void restoreUniversal(const std::filesystem::path& path, const std::string& password,
                                 const std::shared_ptr<ContextObject>& mergeKeyContext,
                                 const ImportExportUtil::Progress& progress,
                                 const ImportExportUtil::TextCompletion& completion);
    static void restoreDatabase(const std::filesystem::path& path, const std::shared_ptr<ContextObject>& importContext,
                                const std::string& password, const std::shared_ptr<ContextObject>& mergeKeyContext,
                                const ImportExportUtil::Cancel& cancel, const ImportExportUtil::Progress& progress,
                                const ImportExportUtil::TextCompletion& completion);

    // See ImportExportUtil::getAutomatedBackupInfoFromPath.
    static void readAutomaticBackupHeader(const std::filesystem::path& path,
                                          const ImportExportUtil::InfoCompletion& completion);

    // The data keys of an unpacked archive's "keys.plist" that the password
    // opens, and the passcode that opened them (see above). Nothing when none
    // opens them; a TriPin list of other than 81 candidates is not tried.
    struct OpenedKeys {
        DataKeyFactory::KeyMap keys;
        std::string passcode;
    };
    static std::optional<OpenedKeys> openKeys(const std::filesystem::path& unpacked, const std::string& password);

    // Whether a restore is running.
    static bool isRunning();
};

}  // namespace kestrin
