#pragma once

#include <sys/types.h>

#include <filesystem>
#include <vector>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

// The device's coordination lock file, its descriptors kept open between
// coordinations: opening and closing the file around every coordinated access
// cost more than the access's lock itself. Each descriptor is its own open of
// the file, lent to one holder at a time, so that a byte-range lock taken
// through it (an open file description lock) still excludes the other
// threads of this process. A process forked from this one never uses the
// descriptors it inherited (they share the parent's opens), and a lock file
// removed or replaced under a held lock is opened afresh, so that every
// process locks the one file found at the path.
class CoordinationLockFile {
public:
    // The process's lock file.
    static CoordinationLockFile& shared();

    // Locks one byte of the file at `path` (made, with its folder, when
    // missing), shared or exclusive, waiting for it. The descriptor holding
    // the lock, or -1 with errno set.
    int lock(const std::filesystem::path& path, off_t byte, bool exclusive);
    // Releases the byte locked through `descriptor` and keeps the descriptor
    // for the next holder.
    void unlock(int descriptor, const std::filesystem::path& path, off_t byte);

    CoordinationLockFile() = default;
    ~CoordinationLockFile();
    CoordinationLockFile(const CoordinationLockFile&) = delete;
    CoordinationLockFile& operator=(const CoordinationLockFile&) = delete;

private:
    // A descriptor no holder uses, or a new open of the file; -1 with errno set.
    int take(const std::filesystem::path& path);
    void closeIdleLocked() KESTRIN_REQUIRES(mutex_);

    // Idle descriptors beyond this many are closed.
    static constexpr std::size_t kMostIdle = 64;

    Mutex mutex_;
    pid_t owner_ KESTRIN_GUARDED_BY(mutex_) = 0;
    std::filesystem::path path_ KESTRIN_GUARDED_BY(mutex_);
    std::vector<int> idle_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace platform
