#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crypto/DataKeyFactory.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/Value.h"

namespace kestrin {

class ContextObject;

// Backups of the whole vault: the archive writer, the restore of current and
// legacy archives into the import store, and the operations around them.
// Class operations only, no state. Operations that take a completion start on
// the main thread, work on a global queue of default priority and deliver
// progress (0 to 1) and completion on the main thread.
class ImportExportUtil {
public:
    using Cancel = std::function<bool()>;
    using Progress = std::function<void(double)>;
    using TextCompletion = std::function<void(bool, std::optional<std::string>)>;
    using InfoCompletion = std::function<void(bool, std::optional<platform::Value::Dictionary>)>;

    // Archive entries and the header keys of an automatic backup.
    static constexpr const char* kKeysEntry = "keys.plist";
    static constexpr const char* kHeaderEntry = "bs";
    static constexpr const char* kUserDataEntry = "RootUserDocument";
    static constexpr const char* kContextKeysEntry = "contextKeys";
    static constexpr const char* kStagingFolder = "content";
    static constexpr const char* kFileStructureFolder = "FileStructure";
    static constexpr const char* kHeaderDeviceKey = "bs";
    static constexpr const char* kHeaderNameKey = "n";
    static constexpr const char* kHeaderTypeKey = "t";
    static constexpr const char* kHeaderDateKey = "d";
    // Stores this large or larger (3.9 GiB, rounded up) are not backed up.
    static constexpr int64_t kMaximumBackupBytes = 4187593114;
    static constexpr const char* kTooLargeMessage = "Your backup exceeds 4GB and this is currently not supported.";
    // Passcode candidates an automatic backup of a TriPin device is opened with.
    static constexpr size_t kTriPinCandidateCount = 81;

    // ---- Keys ----
    // 32 bytes of PBKDF2-HMAC-SHA1: the backup password with the backup salt
    // (10000 rounds); a device passcode salted with the device identifier
    // (10000 rounds), or a TriPin candidate (100 rounds).
    static SecureBytes backupEncryptionKeyWithPassword(const std::string& password);
    static SecureBytes backupEncryptionKeyDefaultPasswordAndSalt(const std::string& passcode, const std::string& salt);
    static SecureBytes backupEncryptionKeyDefaultTripinPasswordAndSalt(const std::string& candidate,
                                                                       const std::string& salt);

    // ---- Paths ----
    static std::filesystem::path dataKeyURLWithRoot(const std::filesystem::path& root);
    static std::filesystem::path saltURLWithRoot(const std::filesystem::path& root);
    static std::filesystem::path userDataURLWithRoot(const std::filesystem::path& root);
    static std::filesystem::path userContextKeysURLWithRoot(const std::filesystem::path& root);
    // "RESTORE" in the app's temporary folder (created when missing), and its "FileStructure".
    static std::optional<std::filesystem::path> crossPlateformDirRestore();
    static std::optional<std::filesystem::path> crossPlateformDirStructure();

    // ---- Size thresholds of the backup screens (bytes) ----
    static bool isFileSizeForBackupOK(int64_t size);            // below 15 MiB
    static bool isFileSizeForBackupExportWifiOK(int64_t size);  // below 10 MiB
    static bool isFileSizeForBackupExportMailOK(int64_t size);  // below 5 MiB

    // ---- Unpacking for the readers ----
    // YES when the archive unpacked (every refusal and bound of ZippingHelper
    // holds) and the destination then holds more than 10 bytes in all.
    static bool unzipBackupAtPathWithPasswordToPath(const std::filesystem::path& archive, const std::string& password,
                                                    const std::filesystem::path& destination);
    static bool unzipBackupAtPathToPath(const std::filesystem::path& archive,
                                        const std::filesystem::path& destination);

    // ---- Writer ----
    // Writes a user backup ("vqbx", keys under the backup key of `password`)
    // or, without a password, an automatic backup ("vqbd", the key file as
    // stored and the header "bs") into the export folder. Completion once, on
    // the main thread: (YES, archive path); (NO, archive path) when staging or
    // zipping failed (no archive is left); (NO, message) when the stores are
    // too large; (NO, none) without keys to export (after the critical error
    // message) or while another backup is being written.
    static void createCrossPlateformBackupWithUserPassword(const std::optional<std::string>& password,
                                                           const std::vector<std::string>& excludedCategoryIDs,
                                                           const Cancel& cancel, const Progress& progress,
                                                           const TextCompletion& completion);
    // The file name of a new archive (see BackupArchiveWriter); main thread.
    static std::string backupNameForAutomaticBackupWithExcludedCategoryIDs(
        bool automatic, const std::vector<std::string>& excludedCategoryIDs);

    // ---- Restore ----
    // Restores the backup file into the import store and merges its keys into
    // the key file of `mergeKeyContext` by the file's kind (see
    // BackupRestoreEngine). Completion (NO, none) at once for no path, a kind
    // that is not a backup, or while another restore runs.
    static void restoreBackupFromPath(const std::optional<std::filesystem::path>& path,
                                      const std::shared_ptr<ContextObject>& importContext,
                                      const std::string& password,
                                      const std::shared_ptr<ContextObject>& mergeKeyContext, const Cancel& cancel,
                                      const Progress& progress, const TextCompletion& completion);
    // ---- Legacy backups (see LegacyBackupReader) ----
    // The universal backup ("vqbu"): progress 0.1, 0.8, 1.0; (YES, path of
    // "FileStructure" in the restore folder), (NO, that path) when the store
    // folder could not be placed, (NO, none) otherwise.
    static void restoreUniversalBackupFromPath(const std::filesystem::path& path, const std::string& password,
                                               const std::shared_ptr<ContextObject>& mergeKeyContext,
                                               const Cancel& cancel, const Progress& progress,
                                               const TextCompletion& completion);
    // The database backup ("vqbk"): progress from the task runner; (YES, none)
    // or (NO, none).
    static void restoreDBBackupFromPath(const std::filesystem::path& path,
                                        const std::shared_ptr<ContextObject>& importContext,
                                        const std::string& password,
                                        const std::shared_ptr<ContextObject>& mergeKeyContext, const Cancel& cancel,
                                        const Progress& progress, const TextCompletion& completion);
    // Merges an older key file opened with the backup password into the key
    // file of the store, then loads that file into memory (see
    // BackupKeyMerge::mergeOlderKeyFileIntoFile). NO at once while locked.
    static bool restoreKeysWithUserPassword(const std::string& password, const std::filesystem::path& fromPath,
                                            const std::shared_ptr<ContextObject>& toContext);
    // "RESTORE", its "FileStructure" and its "keys".
    static std::optional<std::filesystem::path> universalDirRestore();
    static std::optional<std::filesystem::path> universalDirStructure();
    static std::optional<std::filesystem::path> universalKeyURL();

    // Unpacks an automatic backup into the restore folder and reads its
    // header: (YES, header or none when it has no "bs"), (NO, none) when it
    // does not unpack. Nothing is reported without a completion.
    static void getAutomatedBackupInfoFromPath(const std::filesystem::path& path, const InfoCompletion& completion);
    // Merges decrypted keys into the key file of the store (see BackupKeyMerge).
    static bool restoreCrossPlateformKeysToContext(const DataKeyFactory::KeyMap& keys,
                                                   const std::shared_ptr<ContextObject>& context);
    // The desktop repair of a tree folder and of one category folder.
    static void updateFileStructureToUppercaseFromPath(const std::filesystem::path& tree);
    static void updateCategoryFileStructureToUppercaseFromPath(const std::filesystem::path& category);

    // ---- Restored backup (see RestoredBackupImport) ----
    static void retrieveBackupInfoAtPath(const std::filesystem::path& path,
                                         const std::shared_ptr<ContextObject>& context,
                                         const std::function<void(bool, platform::Value::Dictionary)>& completion);
    static std::string localizedTextForCategoryCount(int64_t count);
    static std::string localizedTextForItemCount(int64_t count);
    static void importInAppendModeFromBackupContextInContext(
        const std::shared_ptr<ContextObject>& restored, const std::shared_ptr<ContextObject>& target,
        const std::function<void(bool, std::vector<std::string>)>& completion);
    // The append, then the thumbnails of the appended items (see
    // RestoredBackupThumbnails), with their progress. Completion on the main
    // thread: (YES, none) when everything arrived and every thumbnail was
    // drawn; (NO, none) when something did not arrive (the restored store is
    // then kept) or the vault locked before the thumbnails were done (the
    // data stays appended). The cancel block is not asked.
    static void importInAppendModeFromBackupContextInContextWithCancelWithProgressWithCompletion(
        const std::shared_ptr<ContextObject>& restored, const std::shared_ptr<ContextObject>& target,
        const Cancel& cancel, const Progress& progress, const TextCompletion& completion);
    // Replaces the default store with the restored one (see
    // BackupStoreReplacement); the completion gets whether it did and the
    // default store as reopened.
    static void importInReplaceModeFromBackupContextCompletion(
        const std::shared_ptr<ContextObject>& restored,
        const std::function<void(bool, std::shared_ptr<ContextObject>)>& completion);
    // The replacement, then the thumbnails of all the default store's items.
    // (YES, none) when it replaced the store and drew every thumbnail; (NO,
    // none) when it kept the former store or the vault locked first. `unused`
    // is not read: the default store is always the one replaced.
    static void importInReplaceModeFromBackupContextInContextWithCancelWithProgressWithCompletion(
        const std::shared_ptr<ContextObject>& restored, const std::shared_ptr<ContextObject>& unused,
        const Cancel& cancel, const Progress& progress, const TextCompletion& completion);
};

}  // namespace kestrin
