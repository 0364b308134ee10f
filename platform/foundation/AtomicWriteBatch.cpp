#include "platform/foundation/AtomicWriteBatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "platform/foundation/FaultHookRename.h"
#include "platform/foundation/NSFileManager.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Up to this many items are synced one by one; above it one sync of each
// file system holding them costs less than a sync per file.
constexpr std::size_t kSyncEachLimit = 32;

thread_local AtomicWriteBatch* currentBatch = nullptr;

int openForSync(const fs::path& path) {
    return ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_CLOEXEC);
}

// fsync of one file, or of a folder's entries.
int syncPath(const fs::path& path) {
    const int fd = openForSync(path);
    if (fd < 0) return errno;
    const int code = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return code;
}

// One syncfs per file system that holds one of the paths.
int syncFileSystems(const std::set<fs::path>& paths) {
    std::set<dev_t> done;
    for (const auto& path : paths) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return errno;
        if (!done.insert(info.st_dev).second) continue;
        const int fd = openForSync(path);
        if (fd < 0) return errno;
        const int code = ::syncfs(fd) == 0 ? 0 : errno;
        ::close(fd);
        if (code) return code;
    }
    return 0;
}

}  // namespace

AtomicWriteBatch::AtomicWriteBatch() : previous_(currentBatch) { currentBatch = this; }

AtomicWriteBatch::~AtomicWriteBatch() {
    close();
    removeTemporaries(entries_);
}

AtomicWriteBatch* AtomicWriteBatch::current() { return currentBatch; }

void AtomicWriteBatch::close() {
    if (!open_) return;
    open_ = false;
    if (currentBatch == this) currentBatch = previous_;
}

void AtomicWriteBatch::defer(const fs::path& temporary, const fs::path& target) {
    entries_.push_back({temporary, target, group_});
}

void AtomicWriteBatch::removeTemporaries(const std::vector<Entry>& entries) const {
    for (const auto& entry : entries) {
        std::error_code ignored;
        fs::remove(entry.temporary, ignored);
    }
}

void AtomicWriteBatch::abandonGroup(std::size_t group) {
    std::vector<Entry> kept;
    std::vector<Entry> dropped;
    for (auto& entry : entries_) (entry.group == group ? dropped : kept).push_back(std::move(entry));
    entries_ = std::move(kept);
    removeTemporaries(dropped);
}

bool AtomicWriteBatch::syncTemporaryItems(const std::vector<Entry>& entries, Error* error) {
    if (entries.size() <= kSyncEachLimit) {
        for (const auto& entry : entries)
            if (const int code = syncPath(entry.temporary))
                return fail(error, NSFileManager::posixError(code, entry.temporary));
        return true;
    }
    std::set<fs::path> folders;
    for (const auto& entry : entries) folders.insert(entry.temporary.parent_path());
    if (const int code = syncFileSystems(folders))
        return fail(error, NSFileManager::posixError(code, entries.front().temporary));
    return true;
}

bool AtomicWriteBatch::commit(std::map<std::size_t, Error>& failed, Error* error) {
    close();
    std::vector<Entry> entries = std::move(entries_);
    entries_.clear();
    if (entries.empty()) return true;
    Error syncError;
    if (!syncTemporaryItems(entries, &syncError)) {
        for (const auto& entry : entries) failed.emplace(entry.group, syncError);
        removeTemporaries(entries);
        return fail(error, syncError);
    }

    // The renames are the commit points; folders are synced once afterwards,
    // the folders that hold new item folders included.
    std::set<fs::path> folders;
    for (const auto& entry : entries) {
        if (failed.count(entry.group)) {
            std::error_code ignored;
            fs::remove(entry.temporary, ignored);
            continue;
        }
        Error renameError;
        if (!detail::renameBehindFaultHook(entry.temporary, entry.target, &renameError, nullptr, false)) {
            failed.emplace(entry.group, renameError);
            std::error_code ignored;
            fs::remove(entry.temporary, ignored);
            continue;
        }
        folders.insert(entry.target.parent_path());
        folders.insert(entry.target.parent_path().parent_path());
    }
    if (folders.size() <= 2 * kSyncEachLimit) {
        for (const auto& folder : folders) (void)syncPath(folder);
    } else {
        (void)syncFileSystems(folders);
    }
    return true;
}

}  // namespace platform
