#include "platform/foundation/ParallelSync.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace platform {

namespace fs = std::filesystem;

namespace {

int openForSync(const fs::path& path) { return ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_CLOEXEC); }

// fsync of one file, or of a folder's entries.
int syncPath(const fs::path& path) {
    const int fd = openForSync(path);
    if (fd < 0) return errno;
    const int code = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return code;
}

// The folder sync hook with the lock that guards it (syncs run on many threads).
struct GuardedHook {
    std::mutex mutex;
    ParallelSync::FolderSyncHook hook;
};
GuardedHook& folderSyncHook() {
    static GuardedHook guarded;
    return guarded;
}

int syncFolderPath(const fs::path& path) {
    {
        auto& [mutex, hook] = folderSyncHook();
        std::lock_guard lock(mutex);
        if (hook)
            if (const int fault = hook(path)) return fault;
    }
    return syncPath(path);
}

// Starts the write-back of a file's data without waiting for it, so that the
// data of every file is on its way to the disk before the first sync waits.
// Only a hint: the sync that follows is what makes it durable.
int startWriteBackAt(const fs::path& path) {
    const int fd = openForSync(path);
    if (fd < 0) return errno;
    ParallelSync::startWriteBack(fd);
    ::close(fd);
    return 0;
}

// Runs `step` on every path, spread over a few threads when there are many.
int forEachPath(const std::vector<fs::path>& paths, int (*step)(const fs::path&), fs::path* failedAt) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex failureMutex;
    int failure = 0;
    auto work = [&] {
        for (std::size_t i = next++; i < paths.size() && !stop.load(); i = next++) {
            const int code = step(paths[i]);
            if (!code) continue;
            std::lock_guard lock(failureMutex);
            if (!failure) {
                failure = code;
                if (failedAt) *failedAt = paths[i];
            }
            stop = true;
        }
    };
    {
        std::vector<std::jthread> helpers;
        if (paths.size() > ParallelSync::kSyncEachLimit)
            for (std::size_t t = 1; t < ParallelSync::kSyncThreads; ++t) helpers.emplace_back(work);
        work();
    }  // the helpers are joined here
    return failure;
}

}  // namespace

int ParallelSync::syncFiles(const std::vector<fs::path>& paths, fs::path* failedAt) {
    if (paths.size() > 1)
        if (const int code = forEachPath(paths, startWriteBackAt, failedAt)) return code;
    return forEachPath(paths, syncPath, failedAt);
}

int ParallelSync::syncStartedFiles(const std::vector<fs::path>& paths, fs::path* failedAt) {
    return forEachPath(paths, syncPath, failedAt);
}

void ParallelSync::startWriteBack(int fd) { (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }

int ParallelSync::syncFolders(const std::vector<fs::path>& paths, fs::path* failedAt) {
    return forEachPath(paths, syncFolderPath, failedAt);
}

int ParallelSync::syncFolder(const fs::path& path) { return syncFolderPath(path); }

void ParallelSync::setFolderSyncHook(FolderSyncHook hook) {
    auto& guarded = folderSyncHook();
    std::lock_guard lock(guarded.mutex);
    guarded.hook = std::move(hook);
}

}  // namespace platform
