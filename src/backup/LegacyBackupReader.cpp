/*
 * Fills the import store from one of two older kinds of archive. Both paths empty that store,
 * unpack the archive on a global queue, merge its keys, put its files in place and pass the
 * database through keepCheckedDatabase before they call importStore again. The universal path ends
 * in placeUniversalStore, which moves one whole folder; the database path gets a task list from
 * restoreTaskInContext and hands it to BackupTaskRunner. Early failures go through failOnMain,
 * which reopens the import store before it answers.
 */
#include "backup/LegacyBackupReader.h"

#include "backup/BackupKeyMerge.h"
#include "backup/LegacyDatabaseCheck.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/NSURL+file_structure.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

void legacyOnMain(std::function<void()> work) { platform::DispatchQueue::main()->async(std::move(work)); }

void reportLegacyProgress(const ImportExportUtil::Progress& progress, double fraction) {
    // The callback and the fraction are captured by value because the block runs after this call
    // has returned; an empty callback queues nothing.
    if (progress) legacyOnMain([progress, fraction] { progress(fraction); });
}

// The open import store, opened when it is not.
std::shared_ptr<ContextObject> importStore() {
    if (auto open = ContextManagement::sharedInstance()->availableFileContextImportBackup()) return open;
    std::shared_ptr<ContextObject> opened;
    // The callback fills a local captured by reference, so it has to run before
    // fileContextImportBackup returns. When no store is handed over, the caller gets null.
    ContextObjectFactory::fileContextImportBackup([&opened](std::shared_ptr<ContextObject> store) { opened = store; });
    return opened;
}

// A failed restore leaves the import store open again (empty, or with what
// it holds), so that the next restore or a discard finds it.
void failOnMain(const ImportExportUtil::TextCompletion& completion) {
    // Posting to the main queue lets the global queue blocks fail the same way as the main thread
    // code. The store is reopened ahead of the completion, so a caller that tries again from there
    // finds it.
    legacyOnMain([completion] {
        (void)importStore();
        if (completion) completion(false, std::nullopt);
    });
}

// A store database that fails the check is removed with its journal, so that
// no store ever opens it; YES when it passed.
bool keepCheckedDatabase(const fs::path& database) {
    // A journal that came with the archive would be played back when the
    // store opens, after the check: it never stays.
    std::error_code ignored;
    // The suffix goes after the whole file name, where SQLite looks for its side files: "a.sqlite"
    // gives "a.sqlite-wal". A side file that does not exist is no error for remove_all.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::remove_all(fs::path(database.string() + suffix), ignored);
    const auto problem = LegacyDatabaseCheck::problemWithDatabaseAtPath(database);
    if (!problem) return true;
    DDLogError("restore: the database of the backup is refused: {}", *problem);
    fs::remove_all(database, ignored);
    return false;
}

// Removes what an earlier archive left in the restore folder.
void clearUniversalEntries(const fs::path& restore) {
    std::error_code ignored;
    // Without this, an archive lacking one of the two entries could be completed with the one an
    // earlier restore left behind.
    fs::remove_all(restore / LegacyBackupReader::kKeysEntry, ignored);
    fs::remove_all(restore / ImportExportUtil::kFileStructureFolder, ignored);
}

// The last steps of a universal backup, on the main thread: the store folder
// moved into the import store's place, its database checked, the store opened.
void placeUniversalStore(const fs::path& restore, const fs::path& storeFolder,
                         const ImportExportUtil::Progress& progress,
                         const ImportExportUtil::TextCompletion& completion) {
    const fs::path structure = restore / ImportExportUtil::kFileStructureFolder;
    if (progress) progress(1.0);
    std::error_code ec;
    // The link test comes first because is_directory follows links: a link to a folder would pass
    // as the folder itself. The move is tried last, once the entry is known to be a real folder.
    bool moved = !fs::is_symlink(structure, ec) && fs::is_directory(structure, ec) &&
                 file_structure::moveToURL(structure, storeFolder);
    if (moved) {
        const fs::path database = storeFolder / ContextObject::kDataBaseFileName;
        const fs::path iCloudDatabase =
            storeFolder / LegacyBackupReader::kICloudDatabaseFolder / ContextObject::kDataBaseFileName;
        // A database kept in the iCloud subfolder is brought to the usual path before the check,
        // so the check runs on the file in its final place. A store without that subfolder skips
        // the rename.
        if (fs::is_regular_file(iCloudDatabase, ec) && !fs::is_symlink(iCloudDatabase, ec))
            fs::rename(iCloudDatabase, database, ec);
        moved = keepCheckedDatabase(database);
    }
    // The store is opened even when the move or the check failed, so the next restore finds one;
    // success still needs both results.
    const bool opened = importStore() != nullptr;
    if (completion) completion(moved && opened, structure.string());
}

}  // namespace

void LegacyBackupReader::restoreUniversalBackup(const fs::path& path, const std::string& password,
                                                const std::shared_ptr<ContextObject>& mergeKeyContext,
                                                const ImportExportUtil::Progress& progress,
                                                const ImportExportUtil::TextCompletion& completion) {
    platform::assertMainQueue();
    auto fail = [completion] { failOnMain(completion); };
    const auto import = importStore();
    const auto restore = ImportExportUtil::crossPlateformDirRestore();
    if (!import || !mergeKeyContext || !restore) return fail();
    const fs::path keyFile = BackupKeyMerge::keyFileForContext(*mergeKeyContext);
    // Both paths are read before the store is emptied and travel by value into the blocks that run
    // later.
    const fs::path storeFolder = import->directoryPath();
    import->removeAllContextFilesDataWithCompletion([=, restore = *restore](bool removed) {
        if (!removed) return fail();
        platform::DispatchQueue::global()->async([=] {
            clearUniversalEntries(restore);
            reportLegacyProgress(progress, 0.1);
            if (!ImportExportUtil::unzipBackupAtPathWithPasswordToPath(path, password, restore)) return fail();
            reportLegacyProgress(progress, 0.8);
            legacyOnMain([=] {
                // The keys are merged before the store folder is touched, so a backup whose keys
                // are refused, for instance for a wrong password, stops with none of its files
                // moved into the store.
                if (!BackupKeyMerge::mergeOlderKeyFileIntoFile(restore / kKeysEntry, password, keyFile))
                    return fail();
                placeUniversalStore(restore, storeFolder, progress, completion);
            });
        });
    });
}

std::vector<BackupTaskRunner::Task> LegacyBackupReader::restoreTaskInContext(
    const std::shared_ptr<ContextObject>& context, const std::string& password, const fs::path& unzipDir,
    const std::shared_ptr<ContextObject>& mergeKeyContext, const std::shared_ptr<ContextObject>& importContext) {
    platform::assertMainQueue();
    // An empty list is the sign of refusal, which restoreDatabaseBackup tests before it unpacks
    // anything.
    if (!context || !mergeKeyContext || !importContext || !importContext->dataKeyUniqueFile()) return {};
    const fs::path importKeys = *importContext->dataKeyUniqueFile();
    // The keys are read from the key file of the store being filled.
    const fs::path storeKeys = context->dataKeyUniqueFile().value_or(importKeys);
    BackupTaskRunner::Task moveKeys{BackupTaskRunner::kMoveFile, {}};
    moveKeys.userInfo.filePath = unzipDir / kKeysEntry;
    moveKeys.userInfo.toPath = importKeys;
    BackupTaskRunner::Task mergeKeys{BackupTaskRunner::kRestoreKeys, {}};
    mergeKeys.userInfo.fromKeyFile = storeKeys;
    mergeKeys.userInfo.toKeyFile = BackupKeyMerge::keyFileForContext(*mergeKeyContext);
    mergeKeys.userInfo.userPassword = password;
    BackupTaskRunner::Task files{BackupTaskRunner::kRestoreFiles, {}};
    files.userInfo.fromDir = unzipDir;
    files.userInfo.toDir = context->directoryPath();
    BackupTaskRunner::Task database{BackupTaskRunner::kMoveFile, {}};
    database.userInfo.filePath = unzipDir / ContextObject::kDataBaseFileName;
    database.userInfo.toPath = context->dataBasePathWithDirectoryCreation();
    BackupTaskRunner::Task remove{BackupTaskRunner::kRemoveFile, {}};
    remove.userInfo.filePath = unzipDir;
    // The order is part of the contract: the folder is removed last because the other tasks take
    // their sources from it, and restoreDatabaseBackup reads the database's destination from index
    // 3, so a task inserted earlier would shift it.
    return {moveKeys, mergeKeys, files, database, remove};
}

void LegacyBackupReader::restoreDatabaseBackup(const fs::path& path,
                                               const std::shared_ptr<ContextObject>& importContext,
                                               const std::string& password,
                                               const std::shared_ptr<ContextObject>& mergeKeyContext,
                                               const ImportExportUtil::Cancel& cancel,
                                               const ImportExportUtil::Progress& progress,
                                               const ImportExportUtil::TextCompletion& completion) {
    platform::assertMainQueue();
    auto fail = [completion] { failOnMain(completion); };
    const auto import = importStore();
    if (!import || !importContext || !mergeKeyContext) return fail();
    import->removeAllContextFilesDataWithCompletion([=](bool) {
        // Every caller fills the import store; its folder and database paths
        // stay those of the store just emptied.
        const fs::path unzipDir = importContext->directoryPath() / kUnzippedFolder;
        auto tasks = restoreTaskInContext(importContext, password, unzipDir, mergeKeyContext, import);
        if (tasks.empty()) return fail();
        // The path is copied out here because the list is moved into the block below, then on into
        // the task runner, while the check needs the path after the tasks have run.
        const fs::path database = tasks[3].userInfo.toPath;
        platform::DispatchQueue::global()->async([=, tasks = std::move(tasks)]() mutable {
            if (!ImportExportUtil::unzipBackupAtPathWithPasswordToPath(path, password, unzipDir)) return fail();
            BackupTaskRunner::executeBatchTask(std::move(tasks), cancel, progress, [=](bool ran) {
                // The check has to stand before importStore, which opens the database. If a task
                // did not run, the check is skipped and the restore fails at once.
                if (!ran || !keepCheckedDatabase(database)) return fail();
                const bool opened = importStore() != nullptr;
                if (completion) completion(opened, std::nullopt);
            });
        });
    });
}

}  // namespace kestrin
