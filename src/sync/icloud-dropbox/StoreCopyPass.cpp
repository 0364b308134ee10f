#include "sync/icloud-dropbox/StoreCopyPass.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <functional>

#include "platform/foundation/FaultHookRename.h"
#include "platform/foundation/NSFileCoordinator.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/ParallelSync.h"
#include "platform/log/DDLog.h"
#include "store/ErrorManagement.h"

namespace kestrin {

namespace fs = std::filesystem;
using platform::NSFileCoordinator;
using platform::NSFileManager;

namespace {

// The source read and the destination written under coordination; the locks
// are taken in the order of the paths, as every coordinated copy takes them.
bool coordinateCopy(const fs::path& source, const fs::path& destination, const std::function<void()>& copy,
                    platform::Error* error) {
    const auto coordinate = [error](const fs::path& url, bool write, const NSFileCoordinator::Accessor& accessor) {
        return write ? NSFileCoordinator::coordinateWritingItemAtURL(url, accessor, error)
                     : NSFileCoordinator::coordinateReadingItemAtURL(url, accessor, error);
    };
    const bool sourceFirst = source.string() < destination.string();
    bool inner = true;
    const bool outer = coordinate(sourceFirst ? source : destination, !sourceFirst, [&](const fs::path&) {
        inner = coordinate(sourceFirst ? destination : source, sourceFirst, [&](const fs::path&) { copy(); });
    });
    return outer && inner;
}

// Writes the content of `in` into `out`; 0 or the errno.
int copyContent(int in, int out) {
    std::array<char, 64 * 1024> block;
    for (;;) {
        const ssize_t got = ::read(in, block.data(), block.size());
        if (got == 0) return 0;
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t n = ::write(out, block.data() + written, static_cast<size_t>(got - written));
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            written += n;
        }
    }
}

}  // namespace

bool StoreCopyPass::copy(const fs::path& source, const fs::path& destination) {
    Placed placed = Placed::Failed;
    platform::Error error;
    // The folders are made here, before the coordination would make them
    // one sync at a time.
    const bool ran = makeFolders(destination.parent_path(), &error) &&
                     coordinateCopy(source, destination, [&] { placed = place(source, destination, &error); }, &error);
    if (ran && placed == Placed::Done) return true;
    if (ran && placed == Placed::NotRegular) return false;
    ErrorManagement::displayCriticalError(error, "coordonateCopyFileToURL");
    return false;
}

StoreCopyPass::Placed StoreCopyPass::place(const fs::path& source, const fs::path& destination,
                                           platform::Error* error) {
    // A link is refused by the open, anything but a regular file by what the
    // open reached (without waiting on a pipe's writer).
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (in < 0) {
        if (errno == ENOENT || errno == ELOOP || errno == ENXIO) return Placed::NotRegular;
        platform::fail(error, NSFileManager::posixError(errno, source));
        return Placed::Failed;
    }
    struct stat read {};
    if (::fstat(in, &read) != 0 || !S_ISREG(read.st_mode)) {
        ::close(in);
        return Placed::NotRegular;
    }
    fs::path temporary;
    const int out = NSFileManager::createTemporaryFileFor(destination, temporary, error);
    if (out < 0) {
        ::close(in);
        return Placed::Failed;
    }
    int code = copyContent(in, out);
    struct stat written {};
    if (!code && ::fstat(in, &written) != 0) code = errno;
    // The copy keeps the time at which its content was written.
    const struct timespec times[2] = {{0, UTIME_OMIT}, written.st_mtim};
    if (!code && ::futimens(out, times) != 0) code = errno;
    ::close(in);
    if (::close(out) != 0 && !code) code = errno;
    bool injected = false;
    if (code || !platform::detail::renameBehindFaultHook(temporary, destination, error, &injected, false)) {
        // A fault injected at the rename stands for a crash: the temporary
        // file stays as one would leave it.
        if (!injected) ::unlink(temporary.c_str());
        if (code) platform::fail(error, NSFileManager::posixError(code, destination));
        return Placed::Failed;
    }
    files_.push_back(destination);
    folders_.insert(destination.parent_path());
    return Placed::Done;
}

bool StoreCopyPass::makeFolders(const fs::path& folder, platform::Error* error) {
    if (known_.contains(folder)) return true;
    struct stat present {};
    if (::stat(folder.c_str(), &present) == 0) {
        if (S_ISDIR(present.st_mode)) return true;
        return platform::fail(error, NSFileManager::posixError(ENOTDIR, folder));
    }
    if (errno != ENOENT || folder.parent_path() == folder || folder.parent_path().empty())
        return platform::fail(error, NSFileManager::posixError(errno, folder));
    if (!makeFolders(folder.parent_path(), error)) return false;
    if (::mkdir(folder.c_str(), 0700) != 0) {
        if (errno != EEXIST) return platform::fail(error, NSFileManager::posixError(errno, folder));
    } else {
        known_.insert(folder);
    }
    // The new folder lasts once its parent's entries are durable.
    folders_.insert(folder.parent_path());
    return true;
}

bool StoreCopyPass::finish() {
    const std::vector<fs::path> files = std::move(files_);
    const std::vector<fs::path> folders(folders_.begin(), folders_.end());
    files_.clear();
    folders_.clear();
    known_.clear();
    fs::path failedAt;
    int code = platform::ParallelSync::syncFiles(files, &failedAt);
    if (!code) code = platform::ParallelSync::syncFolders(folders, &failedAt);
    if (!code) return true;
    DDLogError("The copies into the store could not be made durable: {}",
               NSFileManager::posixError(code, failedAt).localizedDescription());
    return false;
}

}  // namespace kestrin
