#include "platform/foundation/NSFileCoordinator.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/NSFileManager.h"

namespace platform {
namespace {

// Holds an flock on the item's lock file for its lifetime.
class AdvisoryLock {
public:
    AdvisoryLock(const std::filesystem::path& item, bool exclusive) {
        const auto folder = item.parent_path();
        NSFileManager::createDirectoryAtPath(folder);
        const auto lockFile = folder / ("." + item.filename().string() + ".lock");
        fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            errno_ = errno;
            return;
        }
        while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
            if (errno == EINTR) continue;
            errno_ = errno;
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~AdvisoryLock() {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    AdvisoryLock(const AdvisoryLock&) = delete;
    AdvisoryLock& operator=(const AdvisoryLock&) = delete;

    bool held() const { return fd_ >= 0; }
    int errorCode() const { return errno_; }

private:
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
