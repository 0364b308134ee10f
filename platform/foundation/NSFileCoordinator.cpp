#include "platform/foundation/NSFileCoordinator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/foundation/CoordinationLockFile.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"

namespace platform {
namespace {

// Offsets stay below 2^62 so that offset + length fits an off_t.
constexpr uint64_t kOffsetMask = (uint64_t{1} << 62) - 1;

uint64_t mixed(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ULL;  // 64-bit FNV-1a
    }
    return hash;
}

// The byte of the lock file that stands for the item: drawn from its folder's
// identity (device and inode) and its name, so that every spelling of the
// path, through links too, meets at the same byte in every process. Two items
// sharing a byte only wait for each other.
uint64_t lockOffset(const struct stat& folder, const std::string& name) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    const uint64_t device = folder.st_dev;
    const uint64_t inode = folder.st_ino;
    hash = mixed(hash, &device, sizeof device);
    hash = mixed(hash, &inode, sizeof inode);
    hash = mixed(hash, name.data(), name.size());
    return hash & kOffsetMask;
}

// Holds a lock on one byte of the device's coordination lock file for its
// lifetime: shared for reading, exclusive for writing. The lock belongs to
// the open of the file lent to this holder alone (an open file description
// lock), so it excludes other threads of this process as well as other
// processes; one lock file serves every item, so coordinating an item
// creates no file.
class AdvisoryLock {
public:
    AdvisoryLock(const std::filesystem::path& item, bool exclusive) {
        const auto folder = item.has_parent_path() ? item.parent_path() : std::filesystem::path(".");
        struct stat folderStatus {};
        if (::stat(folder.c_str(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode)) {
            NSFileManager::createDirectoryAtPath(folder);
            if (::stat(folder.c_str(), &folderStatus) != 0) {
                errno_ = errno;
                return;
            }
            if (!S_ISDIR(folderStatus.st_mode)) {
                errno_ = ENOTDIR;
                return;
            }
        }
        lockFile_ = DeviceFolder::library() / ".coordination.lock";
        byte_ = static_cast<off_t>(lockOffset(folderStatus, item.filename().string()));
        fd_ = CoordinationLockFile::shared().lock(lockFile_, byte_, exclusive);
        if (fd_ < 0) errno_ = errno;
    }
    // The byte is released and the descriptor kept for the next access.
    ~AdvisoryLock() {
        if (fd_ >= 0) CoordinationLockFile::shared().unlock(fd_, lockFile_, byte_);
    }
    AdvisoryLock(const AdvisoryLock&) = delete;
    AdvisoryLock& operator=(const AdvisoryLock&) = delete;

    bool held() const { return fd_ >= 0; }
    int errorCode() const { return errno_; }

private:
    std::filesystem::path lockFile_;
    off_t byte_ = 0;
    int fd_ = -1;
    int errno_ = 0;
};

bool coordinate(const std::filesystem::path& url, bool exclusive, const NSFileCoordinator::Accessor& accessor,
                Error* error) {
    AdvisoryLock lock(url, exclusive);
    if (!lock.held()) return fail(error, NSFileManager::posixError(lock.errorCode(), url));
    accessor(url);
    return true;
}

}  // namespace

bool NSFileCoordinator::coordinateReadingItemAtURL(const std::filesystem::path& url, const Accessor& accessor,
                                                   Error* error) {
    return coordinate(url, false, accessor, error);
}

bool NSFileCoordinator::coordinateWritingItemAtURL(const std::filesystem::path& url, const Accessor& accessor,
                                                   Error* error) {
    return coordinate(url, true, accessor, error);
}

}  // namespace platform
