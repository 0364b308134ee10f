#include "platform/foundation/CoordinationLockFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSFileManager.h"

namespace platform {
namespace {

// A lock file replaced again and again while it is locked is given up on
// after this many opens.
constexpr int kMostOpens = 8;

int openLockFile(const std::filesystem::path& path) {
    int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0 && errno == ENOENT) {
        NSFileManager::createDirectoryAtPath(path.parent_path());
        descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    return descriptor;
}

// YES when the file open through `descriptor` is still the one at `path`:
// neither removed nor replaced since it was opened.
bool stillAtPath(int descriptor, const std::filesystem::path& path) {
    struct stat opened {};
    struct stat named {};
    if (::fstat(descriptor, &opened) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
    return opened.st_nlink > 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

struct flock byteRange(short type, off_t byte) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    return range;
}

}  // namespace

CoordinationLockFile& CoordinationLockFile::shared() {
    static CoordinationLockFile file;
    // A fork taken while another thread lends a descriptor would leave the
    // child's copy of the mutex held for good: the fork waits for it.
    static const bool forkSafe = [] {
        ::pthread_atfork([]() KESTRIN_NO_THREAD_SAFETY_ANALYSIS { file.mutex_.lock(); },
                         []() KESTRIN_NO_THREAD_SAFETY_ANALYSIS { file.mutex_.unlock(); },
                         []() KESTRIN_NO_THREAD_SAFETY_ANALYSIS { file.mutex_.unlock(); });
        return true;
    }();
    (void)forkSafe;
    return file;
}

CoordinationLockFile::~CoordinationLockFile() { closeIdleLocked(); }

void CoordinationLockFile::closeIdleLocked() {
    for (int descriptor : idle_) ::close(descriptor);
    idle_.clear();
}

int CoordinationLockFile::take(const std::filesystem::path& path) {
    {
        MutexLock lock(mutex_);
        const pid_t self = ::getpid();
        if (owner_ != self) {
            // Inherited from the parent: they are its opens of the file, and
            // a lock taken through them would not exclude it.
            closeIdleLocked();
            owner_ = self;
        }
        if (path_.native() != path.native()) {
            closeIdleLocked();
            path_ = path;
        }
        if (!idle_.empty()) {
            const int descriptor = idle_.back();
            idle_.pop_back();
            return descriptor;
        }
    }
    return openLockFile(path);
}

int CoordinationLockFile::lock(const std::filesystem::path& path, off_t byte, bool exclusive) {
    struct flock range = byteRange(exclusive ? F_WRLCK : F_RDLCK, byte);
    for (int opens = 0; opens < kMostOpens; ++opens) {
        const int descriptor = take(path);
        if (descriptor < 0) return -1;
        while (::fcntl(descriptor, F_OFD_SETLKW, &range) != 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(descriptor);
            errno = error;
            return -1;
        }
        if (stillAtPath(descriptor, path)) return descriptor;
        // The file was removed or replaced: a lock on it excludes no one who
        // opens the path now. Closing releases it; the other kept
        // descriptors are of the same file.
        ::close(descriptor);
        MutexLock lock(mutex_);
        closeIdleLocked();
    }
    errno = ESTALE;
    return -1;
}

void CoordinationLockFile::unlock(int descriptor, const std::filesystem::path& path, off_t byte) {
    struct flock range = byteRange(F_UNLCK, byte);
    if (::fcntl(descriptor, F_OFD_SETLK, &range) != 0) {
        ::close(descriptor);  // closing releases it too
        return;
    }
    MutexLock lock(mutex_);
    if (owner_ != ::getpid() || path_.native() != path.native() || idle_.size() >= kMostIdle) {
        ::close(descriptor);
        return;
    }
    idle_.push_back(descriptor);
}

}  // namespace platform
