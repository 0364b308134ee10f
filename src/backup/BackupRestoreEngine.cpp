/*
 * Restores a backup archive into a store. The main thread checks the file kind, takes the guard
 * that admits one restore at a time and reads the store's paths. The two older kinds go to
 * LegacyBackupReader; the current kinds are unpacked on a global queue, where the password is
 * tried on their keys, and are then put in place back on the main thread. Reading the header of an
 * automatic backup unpacks it into the same restore folder and records which archive lies there,
 * so a restore that follows can skip the unzip.
 */
#include "backup/BackupRestoreEngine.h"

#include <sys/stat.h>

#include <mutex>
#include <sstream>

#include "backup/BackupKeyMerge.h"
#include "backup/BackupPropertyList.h"
#include "backup/DesktopBackupRepair.h"
#include "backup/LegacyBackupReader.h"
#include "backup/NSURL+backup_file_representation.h"
#include "backup/ArchiveFolderFlight.h"
#include "crypto/CryptoSettings.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "store/ContextFileObject.h"
#include "store/ContextObject.h"
#include "store/FirstInstallationInstaller.h"
#include "store/NSURL+file_structure.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

// Returns a reference because tryBegin, isRunning and end must act on one and the same guard; on a
// copy, a second restore would not be noticed.
SingleFlight& restoreFlight() { return archiveFolderFlight(); }

// The archive last unpacked into the restore folder by the header reading.
struct UnpackedRecord {
    // Absolute and lexically normalised, so "/a/./b" and "/a/b" compare equal. Symbolic links are
    // not resolved.
    fs::path path;
    uintmax_t size = 0;
    // Nanoseconds since the epoch: 2 s and 500 ns are stored as 2000000500.
    int64_t modified = 0;
    bool operator==(const UnpackedRecord&) const = default;
};

// Guards recordSlot, which blocks on the global queue may reach at the same time.
std::mutex& recordMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hands out a bare reference, so the caller must hold recordMutex for as long as it uses it.
std::optional<UnpackedRecord>& recordSlot() {
    static std::optional<UnpackedRecord> record;
    return record;
}

// Nothing when the archive cannot be examined, for example because it is gone. The content is not
// read: a file changed without a new size or modification time gives an equal record.
std::optional<UnpackedRecord> recordOf(const fs::path& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return UnpackedRecord{fs::absolute(path).lexically_normal(), static_cast<uintmax_t>(st.st_size),
                          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Passing nullopt forgets the archive, which forces the next restore to unpack.
void remember(const std::optional<UnpackedRecord>& record) {
    std::lock_guard lock(recordMutex());
    recordSlot() = record;
}

// The file is examined before the lock is taken, to keep disk access out of it. Two missing
// records do not count as a match: both must exist and agree in path, size and time.
bool isStillUnpacked(const fs::path& path) {
    const auto current = recordOf(path);
    std::lock_guard lock(recordMutex());
    return current && recordSlot() && *current == *recordSlot();
}

// Removes what an earlier archive left in the restore folder, so that
// nothing of it is taken for part of the next one.
void clearArchiveEntries(const fs::path& restore) {
    std::error_code ignored;
    for (const char* entry : {ImportExportUtil::kUserDataEntry, ImportExportUtil::kContextKeysEntry,
                              ImportExportUtil::kKeysEntry, ImportExportUtil::kHeaderEntry})
        fs::remove_all(restore / entry, ignored);
    // The record must go together with the files, or a later restore would trust a folder that has
    // been emptied.
    remember(std::nullopt);
}

// The folder is cleared and the record dropped before unzipping, so a failed unzip leaves no
// record behind. An archive from Windows goes through the unzip call that takes no password.
bool unpackCurrentArchive(const fs::path& archive, const fs::path& restore, bool fromWindows) {
    clearArchiveEntries(restore);
    const bool ok = fromWindows ? ImportExportUtil::unzipBackupAtPathToPath(archive, restore)
                                : ImportExportUtil::unzipBackupAtPathWithPasswordToPath(
                                      archive, CryptoSettings::archivePassword(), restore);
    // Recorded only after success.
    if (ok) remember(recordOf(archive));
    return ok;
}

// Entries whose value is not data are skipped. A missing or unreadable key file gives an empty
// map, which openKeys answers as a failure.
DataKeyFactory::EncryptedKeyMap sealedKeys(const fs::path& unpacked) {
    DataKeyFactory::EncryptedKeyMap sealed;
    const auto plist = BackupPropertyList::readDictionary(ImportExportUtil::dataKeyURLWithRoot(unpacked));
    if (!plist) return sealed;
    for (const auto& [device, value] : plist->value)
        if (const auto* data = value.data()) sealed.emplace(device, *data);
    return sealed;
}

// The device may be stored as data or as text, and both forms are accepted. Empty text stands for
// a missing header or entry and does not stop openKeys from making its later attempts.
std::string headerDevice(const fs::path& unpacked) {
    const auto header = BackupPropertyList::readDictionary(ImportExportUtil::saltURLWithRoot(unpacked));
    if (!header) return {};
    const auto found = header->value.find(ImportExportUtil::kHeaderDeviceKey);
    if (found == header->value.end()) return {};
    if (const auto* data = found->second.data()) return std::string(data->begin(), data->end());
    if (const auto* text = found->second.string()) return *text;
    return {};
}

// Empty parts are kept, since openKeys goes by the number of parts: "1,2," gives "1", "2" and an
// empty one, and an empty text gives one empty part.
std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, ',')) parts.push_back(part);
    // getline reports no empty part after a final comma, so it is added here.
    if (!text.empty() && text.back() == ',') parts.emplace_back();
    if (text.empty()) parts.emplace_back();
    return parts;
}

// Queues the work even when called on the main thread, so it runs after the current main thread
// work has returned.
void restoreOnMain(std::function<void()> work) { platform::DispatchQueue::main()->async(std::move(work)); }

// The callback is captured by value because the block runs after this call has returned.
void report(const ImportExportUtil::Progress& progress, double fraction) {
    if (progress) restoreOnMain([progress, fraction] { progress(fraction); });
}

// What the restore needs of the stores, read on the main thread.
struct RestoreTarget {
    std::shared_ptr<ContextObject> importContext;
    // The two paths come from the store that receives the files, while keyFile is chosen by the
    // store that receives the keys. The caller may pass two different stores.
    fs::path tree;
    fs::path keyRecords;
    fs::path keyFile;
    bool firstInstallation = false;
    std::string firstInstallationPasswordType;
    // Held weakly, so a restore does not keep the installer alive. If it is gone by then, the
    // passcode step is skipped.
    std::weak_ptr<FirstInstallationInstaller> installer;
};

// The guard is released before the completion runs, so the completion may start another restore.
// It must run once for each successful tryBegin, on every way out.
void finish(const ImportExportUtil::TextCompletion& completion, bool ok, std::optional<std::string> text) {
    restoreFlight().end();
    if (completion) completion(ok, std::move(text));
}

// The steps on the main thread once the keys are open: the moves and the
// repair, then the installer and the merge, then the database. What can fail
// without a key comes first: a first installation is handed its passcode only
// once the restored tree is in place, so a failed move leaves the vault as it
// was (no passcode set, no key merged).
void placeRestoredArchive(const RestoreTarget& target, const BackupRestoreEngine::OpenedKeys& opened,
                          const fs::path& restore, bool fromWindows, const ImportExportUtil::Progress& progress,
                          const ImportExportUtil::TextCompletion& completion) {
    // This path is the completion's text on success and after a failed move. A failed key merge
    // gives no text.
    const std::string structure = (restore / ImportExportUtil::kFileStructureFolder).string();
    const bool treeMoved = file_structure::moveToURL(ImportExportUtil::userDataURLWithRoot(restore), target.tree);
    bool recordsMoved = true;
    const fs::path records = ImportExportUtil::userContextKeysURLWithRoot(restore);
    std::error_code ec;
    // The store's old key records are deleted only when the tree has moved and the archive brings
    // replacements. An archive without records leaves them alone and still counts as good.
    if (treeMoved && fs::exists(records, ec)) {
        fs::remove_all(target.keyRecords, ec);
        recordsMoved = file_structure::moveToURL(records, target.keyRecords);
    }
    if (!treeMoved || !recordsMoved) {
        finish(completion, false, structure);
        return;
    }
    if (fromWindows) DesktopBackupRepair::repairTree(target.tree);
    if (target.firstInstallation) {
        // A first installation gets the passcode that opened the backup,
        // with empty security texts (so recovery cannot answer for it).
        if (const auto installer = target.installer.lock())
            installer->setPasswordWithTypeQuestion1Answer1Question2Answer2(
                opened.passcode, target.firstInstallationPasswordType, "", "", "", "");
    }
    // Must follow the installer step: the merge needs a master key in memory, and a first
    // installation has no passcode before that step.
    if (!BackupKeyMerge::mergeKeysIntoFile(opened.keys, target.keyFile)) {
        finish(completion, false, std::nullopt);
        return;
    }
    // Called directly, since this already runs on the main thread. Going through report would
    // queue it behind the completion.
    if (progress) progress(0.8);
    if (target.importContext)
        if (const auto tree = ContextFileObject::fileObjectAtURL(target.tree, target.importContext))
            tree->updateOrCreateInDBWithNotification(false);
    if (progress) progress(1.0);
    finish(completion, true, structure);
}

void restoreCurrentArchive(const fs::path& archive, bool fromWindows, const RestoreTarget& target,
                           const std::string& password, const ImportExportUtil::Progress& progress,
                           const ImportExportUtil::TextCompletion& completion) {
    // Everything is captured by value, because the caller's references may be gone when the block
    // runs. With the guard held, each way out must reach finish, through fail or through
    // placeRestoredArchive.
    platform::DispatchQueue::global()->async([=] {
        auto fail = [completion] { restoreOnMain([completion] { finish(completion, false, std::nullopt); }); };
        const auto restore = ImportExportUtil::crossPlateformDirRestore();
        if (!restore) return fail();
        const bool automatic = backup_file_representation::isAutomaticBackup(archive);
        std::error_code ignored;
        fs::remove_all(target.tree, ignored);
        // Other kinds are unpacked on each restore. An automatic backup is unpacked only when the
        // record no longer matches it, for example after another archive has used the folder.
        if (!automatic) {
            report(progress, 0.1);
            if (!unpackCurrentArchive(archive, *restore, fromWindows)) return fail();
        } else if (!isStillUnpacked(archive) && !unpackCurrentArchive(archive, *restore, false)) {
            return fail();
        }
        report(progress, 0.5);
        // Runs before the step on the main thread, so a password that opens no key ends the
        // restore without any move, passcode or merge.
        auto opened = BackupRestoreEngine::openKeys(*restore, password);
        if (!opened) return fail();
        restoreOnMain([=, opened = std::move(*opened), restore = *restore] {
            placeRestoredArchive(target, opened, restore, fromWindows, progress, completion);
        });
    });
}

// Takes the guard for a run; the completion it answers releases it. Nothing
// when a restore already runs (the caller's completion then gets (NO, none)).
std::optional<ImportExportUtil::TextCompletion> guarded(const ImportExportUtil::TextCompletion& completion) {
    if (!restoreFlight().tryBegin()) {
        DDLogWarn("restore: a restore is already running");
        // Calls the caller's completion and not finish, which would release the guard that the
        // running restore holds.
        restoreOnMain([completion] {
            if (completion) completion(false, std::nullopt);
        });
        return std::nullopt;
    }
    // The reader that receives this wrapper must call it once. Without that call the guard stays
    // taken and later restores are refused.
    return ImportExportUtil::TextCompletion([completion](bool ok, std::optional<std::string> text) {
        finish(completion, ok, std::move(text));
    });
}

}  // namespace

bool BackupRestoreEngine::isRunning() { return restoreFlight().isRunning(); }

// The guard is taken in here, so a caller must not hold it already.
void BackupRestoreEngine::restoreUniversal(const fs::path& path, const std::string& password,
                                           const std::shared_ptr<ContextObject>& mergeKeyContext,
                                           const ImportExportUtil::Progress& progress,
                                           const ImportExportUtil::TextCompletion& completion) {
    platform::assertMainQueue();
    if (const auto run = guarded(completion))
        LegacyBackupReader::restoreUniversalBackup(path, password, mergeKeyContext, progress, *run);
}

void BackupRestoreEngine::restoreDatabase(const fs::path& path, const std::shared_ptr<ContextObject>& importContext,
                                          const std::string& password,
                                          const std::shared_ptr<ContextObject>& mergeKeyContext,
                                          const ImportExportUtil::Cancel& cancel,
                                          const ImportExportUtil::Progress& progress,
                                          const ImportExportUtil::TextCompletion& completion) {
    platform::assertMainQueue();
    if (const auto run = guarded(completion))
        LegacyBackupReader::restoreDatabaseBackup(path, importContext, password, mergeKeyContext, cancel, progress,
                                                  *run);
}

// Tries three ways to derive the key, each only when the one before opened nothing: from the
// password alone, from the password with the device in the header as salt, and from each part of a
// comma-separated password with that salt. A single opened key is enough to settle the choice.
std::optional<BackupRestoreEngine::OpenedKeys> BackupRestoreEngine::openKeys(const fs::path& unpacked,
                                                                             const std::string& password) {
    const auto sealed = sealedKeys(unpacked);
    if (sealed.empty()) return std::nullopt;
    auto keys = DataKeyFactory::decryptKeys(sealed, ImportExportUtil::backupEncryptionKeyWithPassword(password).span());
    if (!keys.empty()) return OpenedKeys{std::move(keys), password};
    const std::string salt = headerDevice(unpacked);
    keys = DataKeyFactory::decryptKeys(
        sealed, ImportExportUtil::backupEncryptionKeyDefaultPasswordAndSalt(password, salt).span());
    if (!keys.empty()) return OpenedKeys{std::move(keys), password};
    const auto candidates = splitAtCommas(password);
    // The number of parts must match exactly, so an ordinary password that happens to hold a comma
    // is usually not taken apart.
    if (candidates.size() != ImportExportUtil::kTriPinCandidateCount) return std::nullopt;
    for (const auto& candidate : candidates) {
        keys = DataKeyFactory::decryptKeys(
            sealed, ImportExportUtil::backupEncryptionKeyDefaultTripinPasswordAndSalt(candidate, salt).span());
        // Answers the part that opened the keys, not the whole list, because a first installation
        // takes this text as its passcode.
        if (!keys.empty()) return OpenedKeys{std::move(keys), candidate};
    }
    return std::nullopt;
}

// The older kinds are tested first and leave early, because their functions take the guard
// themselves. A missing path or store, or an unknown kind, is refused without touching the guard.
void BackupRestoreEngine::restore(const std::optional<fs::path>& path,
                                  const std::shared_ptr<ContextObject>& importContext, const std::string& password,
                                  const std::shared_ptr<ContextObject>& mergeKeyContext,
                                  const ImportExportUtil::Cancel& cancel, const ImportExportUtil::Progress& progress,
                                  const ImportExportUtil::TextCompletion& completion) {
    platform::assertMainQueue();
    // The refusal is queued, so the completion does not run before this call has returned.
    auto refuse = [completion] {
        restoreOnMain([completion] {
            if (completion) completion(false, std::nullopt);
        });
    };
    if (path && importContext && mergeKeyContext && backup_file_representation::isUniversalBackup(*path))
        return restoreUniversal(*path, password, mergeKeyContext, progress, completion);
    if (path && importContext && mergeKeyContext && backup_file_representation::isDBbackup(*path))
        return restoreDatabase(*path, importContext, password, mergeKeyContext, cancel, progress, completion);
    const bool current = path && (backup_file_representation::isCrossPlateformBackup(*path) ||
                                  backup_file_representation::isAutomaticBackup(*path) ||
                                  backup_file_representation::isWindowsBackup(*path));
    if (!current || !importContext || !mergeKeyContext) return refuse();
    if (!restoreFlight().tryBegin()) {
        DDLogWarn("restore: a restore is already running");
        return refuse();
    }
    // All that is needed of the stores is copied here on the main thread, so the block on the
    // global queue works with plain paths and does not question the stores.
    RestoreTarget target;
    target.importContext = importContext;
    target.tree = importContext->contextRootDirectoryPath();
    target.keyRecords = importContext->dataKeyDirectory();
    target.keyFile = BackupKeyMerge::keyFileForContext(*mergeKeyContext);
    target.firstInstallation = importContext->isFirstInstallationImport();
    target.firstInstallationPasswordType = importContext->firstInstallationPasswordType().value_or("");
    target.installer = importContext->contextInstallerModel();
    restoreCurrentArchive(*path, backup_file_representation::isWindowsBackup(*path), target, password, progress,
                          completion);
}

// The unpacked files stay in the restore folder for a restore that may follow. The flag tells only
// whether the unzip worked: it can be true with no header when the header file is missing or
// unreadable.
void BackupRestoreEngine::readAutomaticBackupHeader(const fs::path& path,
                                                    const ImportExportUtil::InfoCompletion& completion) {
    platform::DispatchQueue::global()->async([path, completion] {
        const auto restore = ImportExportUtil::crossPlateformDirRestore();
        const bool ok = restore && unpackCurrentArchive(path, *restore, false);
        std::optional<platform::Value::Dictionary> header;
        if (ok)
            if (auto plist = BackupPropertyList::readDictionary(ImportExportUtil::saltURLWithRoot(*restore)))
                header = std::move(plist->value);
        // Without a completion the archive has still been unpacked and recorded.
        if (!completion) return;
        restoreOnMain([completion, ok, header = std::move(header)] { completion(ok, header); });
    });
}

}  // namespace kestrin
