#include "platform/foundation/ParallelSync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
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

struct GuardedFileSystemHook {
    std::mutex mutex;
    ParallelSync::FileSystemSyncHook hook;
};
GuardedFileSystemHook& fileSystemSyncHook() {
    static GuardedFileSystemHook guarded;
    return guarded;
}

int folderHookFault(const fs::path& path) {
    auto& [mutex, hook] = folderSyncHook();
    std::lock_guard lock(mutex);
    return hook ? hook(path) : 0;
}

int syncFolderPath(const fs::path& path) {
    if (const int fault = folderHookFault(path)) return fault;
    return syncPath(path);
}

// One syncfs of each file system holding a path (the first path found on it
// opens it): every file's data and every folder's entries there are durable
// when it answers. 0 or the first failure's errno, its path in `failedAt`.
int syncFileSystems(const std::vector<fs::path>& paths, fs::path* failedAt) {
    std::map<dev_t, const fs::path*> onDevice;
    auto failAt = [failedAt](int code, const fs::path& path) {
        if (failedAt) *failedAt = path;
        return code;
    };
    for (const auto& path : paths) {
        struct stat status {};
        if (::stat(path.empty() ? "." : path.c_str(), &status) != 0) return failAt(errno, path);
        onDevice.emplace(status.st_dev, &path);
    }
    for (const auto& [device, path] : onDevice) {
        {
            auto& [mutex, hook] = fileSystemSyncHook();
            std::lock_guard lock(mutex);
            if (hook)
                if (const int fault = hook(*path)) return failAt(fault, *path);
        }
        const int fd = openForSync(*path);
        if (fd < 0) return failAt(errno, *path);
        const int code = ::syncfs(fd) == 0 ? 0 : errno;
        ::close(fd);
        if (code) return failAt(code, *path);
    }
    return 0;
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
    if (paths.size() > kSyncEachFileLimit) return syncFileSystems(paths, failedAt);
    if (paths.size() > 1)
        if (const int code = forEachPath(paths, startWriteBackAt, failedAt)) return code;
    return forEachPath(paths, syncPath, failedAt);
}

int ParallelSync::syncStartedFiles(const std::vector<fs::path>& paths, fs::path* failedAt) {
    if (paths.size() > kSyncEachFileLimit) return syncFileSystems(paths, failedAt);
    return forEachPath(paths, syncPath, failedAt);
}

void ParallelSync::startWriteBack(int fd) { (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }

int ParallelSync::syncFolders(const std::vector<fs::path>& paths, fs::path* failedAt) {
    if (paths.size() > kSyncEachFileLimit) {
        // Whoever watches the folders' syncs still sees each one.
        for (const auto& path : paths)
            if (const int fault = folderHookFault(path)) {
                if (failedAt) *failedAt = path;
                return fault;
            }
        return syncFileSystems(paths, failedAt);
    }
    return forEachPath(paths, syncFolderPath, failedAt);
}

int ParallelSync::syncFolder(const fs::path& path) { return syncFolderPath(path); }

void ParallelSync::setFileSystemSyncHook(FileSystemSyncHook hook) {
    auto& guarded = fileSystemSyncHook();
    std::lock_guard lock(guarded.mutex);
    guarded.hook = std::move(hook);
}

void ParallelSync::setFolderSyncHook(FolderSyncHook hook) {
    auto& guarded = folderSyncHook();
    std::lock_guard lock(guarded.mutex);
    guarded.hook = std::move(hook);
}

}  // namespace platform
