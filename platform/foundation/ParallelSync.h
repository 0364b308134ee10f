#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace platform {

// Makes many files or folders durable at once: each is fsynced (only its own
// data is waited for, never the whole file system's), from a few threads when
// there are many. Syncs mostly wait on the disk, and the journal folds syncs
// that arrive together into one commit, so many syncs cost about as much as
// a few.
class ParallelSync {
public:
    // Up to this many paths are synced by the calling thread alone.
    static constexpr std::size_t kSyncEachLimit = 32;
    // Threads sharing the syncs above that.
    static constexpr std::size_t kSyncThreads = 16;

    // Syncs the files: their write-back is started together first, then each
    // is waited for. Answers 0 or the first failure's errno, and sets
    // `failedAt` (when given) to its path; the paths left are then skipped.
    static int syncFiles(const std::vector<std::filesystem::path>& paths, std::filesystem::path* failedAt = nullptr);
    // Syncs files whose writers already started their write-back (see
    // startWriteBack): each is only waited for. The same answer.
    static int syncStartedFiles(const std::vector<std::filesystem::path>& paths,
                                std::filesystem::path* failedAt = nullptr);
    // Starts the write-back of an open file's data without waiting for it:
    // a writer that calls it before closing the file spares the sync the
    // file's reopening. Only a hint; the sync is what makes it durable.
    static void startWriteBack(int fd);
    // Syncs the folders' entries (the renames made in them); the same answer.
    static int syncFolders(const std::vector<std::filesystem::path>& paths,
                           std::filesystem::path* failedAt = nullptr);
    // Syncs one folder's entries: 0 or the errno.
    static int syncFolder(const std::filesystem::path& path);

    // Called with each folder before syncFolder or syncFolders syncs it, from
    // the syncing thread; an errno answered fails that sync, which is then
    // not made. For tests, which learn which folders are made durable; none
    // by default.
    using FolderSyncHook = std::function<int(const std::filesystem::path& folder)>;
    static void setFolderSyncHook(FolderSyncHook hook);
};

}  // namespace platform
