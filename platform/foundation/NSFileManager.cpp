/*
 * Carries out file operations with POSIX calls and std::filesystem, and turns their failures into
 * Error values holding the errno and the path. New content is written to a temporary file beside
 * its target and then renamed over it, so readers see the old file or the finished new one. While
 * an AtomicWriteBatch is open, writeAtomically hands it the finished temporary file and
 * createDirectoryAtPath hands it the folders to sync, instead of doing that work at once. Fault
 * hooks, shared by the whole process under one mutex, can make several of the operations fail just
 * before they act.
 */
#include "platform/foundation/NSFileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

#include "platform/foundation/AtomicWriteBatch.h"
#include "platform/foundation/FaultHookRename.h"
#include "platform/foundation/ParallelSync.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The extended attribute that marks an item as kept out of device backups.
constexpr const char* kExcludeAttribute = "user.kestrin.excluded-from-backup";

// Closes a descriptor on every path out.
class FileDescriptor {
public:
    // Takes ownership of the descriptor. A negative one, from a failed open, is accepted and never
    // closed.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Gives up ownership, so the destructor will not close the number again. By then the system
    // may have given it to another file.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// The marker for "/a/b.txt" is "/a/.b.txt.excluded-from-backup". Its leading dot also keeps it out
// of contentsOfDirectoryAtPath.
fs::path markerPath(const fs::path& path) {
    return path.parent_path() / ("." + path.filename().string() + ".excluded-from-backup");
}

// Appended to the full target path, so the temporary file lies in the target's folder and the
// rename stays within that directory.
std::string temporarySuffix() {
    // One generator per thread needs no lock, and each is seeded on its own.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string suffix = NSFileManager::kAtomicWriteSuffix;
    for (std::size_t i = 0; i < NSFileManager::kAtomicWriteSuffixDigits; ++i) suffix += kDigits[generator() % 16];
    return suffix;
}

bool fsyncDirectory(const fs::path& folder) { return ParallelSync::syncFolder(folder) == 0; }

// Guards all five hooks below. Like them it is built on first use, so it exists even when a hook
// is set while other static objects are being built.
std::mutex& faultMutex() {
    static std::mutex m;
    return m;
}

NSFileManager::FaultHook& faultHook() {
    static NSFileManager::FaultHook hook;
    return hook;
}

NSFileManager::FaultHook& copyFaultHook() {
    static NSFileManager::FaultHook hook;
    return hook;
}

NSFileManager::FaultHook& removeFaultHook() {
    static NSFileManager::FaultHook hook;
    return hook;
}

NSFileManager::FaultHook& syncFaultHook() {
    static NSFileManager::FaultHook hook;
    return hook;
}

NSFileManager::FaultHook& moveFaultHook() {
    static NSFileManager::FaultHook hook;
    return hook;
}

// The answer of a fault hook (0 without one).
int injectedBy(const NSFileManager::FaultHook& hook, const fs::path& path) {
    // The lock is held while the hook runs, and the mutex is not recursive: a hook must not set a
    // hook or call an operation that asks one.
    std::lock_guard lock(faultMutex());
    return hook ? hook(path) : 0;
}

int injectedFault(const fs::path& path) { return injectedBy(faultHook(), path); }

bool fromErrorCode(const std::error_code& ec, const fs::path& path, Error* error) {
    if (!ec) return true;
    return fail(error, NSFileManager::posixError(ec.value(), path));
}

}  // namespace

namespace detail {

bool renameBehindFaultHook(const fs::path& temporary, const fs::path& target, Error* error, bool* injected,
                           bool flushFolder) {
    // The hook is asked with the target, as the temporary name is random. `injected` lets the
    // caller tell this failure from a real one and choose what becomes of the temporary file.
    if (const int fault = injectedFault(target)) {
        if (injected) *injected = true;
        return fail(error, NSFileManager::posixError(fault, target));
    }
    // The rename is the commit point: before it the old content is untouched.
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(error, NSFileManager::posixError(errno, target));
    // Syncing a file does not cover its name; the new entry belongs to the folder, which needs a
    // sync of its own.
    if (flushFolder) fsyncDirectory(target.parent_path());
    return true;
}

bool syncFolder(const fs::path& folder) { return fsyncDirectory(folder); }

}  // namespace detail

void NSFileManager::setFaultBeforeRename(FaultHook hook) {
    std::lock_guard lock(faultMutex());
    faultHook() = std::move(hook);
}

void NSFileManager::setFaultBeforeCopy(FaultHook hook) {
    std::lock_guard lock(faultMutex());
    copyFaultHook() = std::move(hook);
}

void NSFileManager::setFaultBeforeRemove(FaultHook hook) {
    std::lock_guard lock(faultMutex());
    removeFaultHook() = std::move(hook);
}

void NSFileManager::setFaultBeforeMove(FaultHook hook) {
    std::lock_guard lock(faultMutex());
    moveFaultHook() = std::move(hook);
}

void NSFileManager::setFaultBeforeSync(FaultHook hook) {
    std::lock_guard lock(faultMutex());
    syncFaultHook() = std::move(hook);
}

// Answers 0 or an errno rather than filling an Error, so the caller decides how to report it. An
// injected fault is returned without any sync.
int NSFileManager::syncBeforeRename(int fd, const fs::path& target) {
    if (const int fault = injectedBy(syncFaultHook(), target)) return fault;
    return ::fsync(fd) == 0 ? 0 : errno;
}

// The text joins the system's message and the path, as in "No such file or directory: /a/b" for
// ENOENT; the path is also stored under its own key.
Error NSFileManager::posixError(int code, const fs::path& path) {
    Value info;
    info.set(NSLocalizedDescriptionKey, std::string(std::strerror(code)) + ": " + path.string());
    info.set("NSFilePath", path.string());
    return Error(NSPOSIXErrorDomain, code, std::move(info));
}

// The caller owns the descriptor returned and the file behind it. `temporary` is set only on
// success, and errors name the target, the path the caller knows.
int NSFileManager::createTemporaryFileFor(const fs::path& target, fs::path& temporary, Error* error) {
    // A name taken by another writer is drawn again; the digits are random.
    int code = EEXIST;
    // Starting from EEXIST lets the first attempt run. Only a taken name is worth another draw; a
    // different error, or the eighth collision, ends the loop.
    for (int attempt = 0; attempt < 8 && code == EEXIST; ++attempt) {
        const fs::path name = target.string() + temporarySuffix();
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            temporary = name;
            return fd;
        }
        code = errno;
    }
    fail(error, posixError(code, target));
    return -1;
}

// The order matters: write, set the mode, sync, close, then rename. Until the rename the target is
// untouched, so a failure on the way costs only the temporary file. Empty `bytes` make an empty
// file.
bool NSFileManager::writeAtomically(const fs::path& path, const Bytes& bytes, Protection protection,
                                    Error* error) {
    const fs::path temporary = path.string() + temporarySuffix();
    const mode_t mode = protection == Protection::Complete ? 0600 : 0644;
    // O_EXCL makes the open fail on an existing name instead of writing into another writer's
    // file.
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd.get() < 0) return fail(error, posixError(errno, path));

    // The errno arrives as an argument, read before close and unlink can overwrite it.
    auto abandon = [&](int code) {
        ::close(fd.release());
        ::unlink(temporary.c_str());
        return fail(error, posixError(code, path));
    };
    size_t written = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. A call
    // interrupted by a signal before writing is simply repeated.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        written += static_cast<size_t>(n);
    }
    // The umask may have removed bits from the mode given to open: 0644 under umask 077 becomes
    // 0600. fchmod is not subject to it.
    if (::fchmod(fd.get(), mode) != 0) return abandon(errno);
    // An open batch syncs all its temporary files in one pass at its commit.
    AtomicWriteBatch* batch = AtomicWriteBatch::current();
    // Without a batch the data must reach the disk before the rename, or a crash could leave the
    // new name on incomplete content.
    if (!batch && ::fsync(fd.get()) != 0) return abandon(errno);
    // Its data is on its way to the disk while the batch goes on.
    if (batch) ParallelSync::startWriteBack(fd.get());
    // close can report a late write error, so it is checked here rather than left to the
    // destructor. The descriptor is released first, as it must not be closed twice even after a
    // failure.
    if (::close(fd.release()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail(error, posixError(code, path));
    }
    // The answer is true although the target still has its old content: the finished temporary
    // file now waits for the batch.
    if (batch) {
        batch->defer(temporary, path, false, true);
        return true;
    }
    bool injected = false;
    if (!detail::renameBehindFaultHook(temporary, path, error, &injected, true)) {
        // An injected fault stands for a crash: the finished temporary file
        // is left behind as one would leave it.
        if (!injected) ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// On failure the temporary file is left to the caller, whether the fault was injected or real.
bool NSFileManager::renameIntoPlace(const fs::path& temporary, const fs::path& target, Error* error) {
    return detail::renameBehindFaultHook(temporary, target, error, nullptr, true);
}

std::optional<Bytes> NSFileManager::contentsAtPath(const fs::path& path, Error* error) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        fail(error, posixError(errno, path));
        return std::nullopt;
    }
    // Asks the open descriptor rather than the path, so the answer concerns the very file being
    // read even if the path is replaced meanwhile.
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        fail(error, posixError(errno, path));
        return std::nullopt;
    }
    // Opening a folder for reading succeeds, so it has to be refused here.
    if (S_ISDIR(info.st_mode)) {
        fail(error, posixError(EISDIR, path));
        return std::nullopt;
    }
    Bytes bytes;
    // The size is only a hint for the reservation. The loop reads to the end of the file, which
    // also covers a file that grows or reports size 0.
    bytes.reserve(static_cast<size_t>(std::max<off_t>(info.st_size, 0)));
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(error, posixError(errno, path));
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

bool NSFileManager::fileExistsAtPath(const fs::path& path, bool* isDirectory) {
    std::error_code ec;
    // Follows links, so a link whose target is gone counts as missing, as does a path that cannot
    // be examined. `isDirectory` is written only when the item exists.
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return false;
    if (isDirectory) *isDirectory = fs::is_directory(status);
    return true;
}

namespace {

// Makes the folder and its missing parents, owner-only (0700) whatever the
// umask; an existing one is left as it is. Starts at the folder itself, so
// that the usual case (its parent exists) costs one call. 0, or an errno with
// the folder that could not be made in `failed`. The folders made here are
// added to `made`, outermost first.
int makeFolders(const fs::path& path, fs::path& failed, std::vector<fs::path>& made) {
    if (::mkdir(path.c_str(), 0700) == 0) {
        made.push_back(path);
        return 0;
    }
    // A plain file of that name gives EEXIST as well; createDirectoryAtPath finds that out with
    // its last check.
    if (errno == EEXIST) return 0;
    const fs::path parent = path.parent_path();
    // Only a missing parent is worth going up for. An empty parent (a single relative name) or a
    // path that is its own parent (the root) ends the recursion.
    if (errno != ENOENT || parent.empty() || parent == path) {
        failed = path;
        return errno;
    }
    // With only "/a" present, "/a/b/c" fails first, the call for "/a/b" makes that folder, and
    // then "c" is made: `made` holds "/a/b" and "/a/b/c".
    if (const int code = makeFolders(parent, failed, made)) return code;
    if (::mkdir(path.c_str(), 0700) == 0) {
        made.push_back(path);
        return 0;
    }
    // Another thread or process may have made the folder since the first try, which is as good as
    // making it here.
    if (errno == EEXIST) return 0;
    failed = path;
    return errno;
}

}  // namespace

bool NSFileManager::createDirectoryAtPath(const fs::path& path, Error* error) {
    // Most calls find the folder made already: one look answers them.
    std::error_code present;
    if (fs::is_directory(path, present)) return true;
    fs::path normal = path.lexically_normal();
    // "/a/b/" keeps its final slash when normalized, and its parent would then be "/a/b" itself.
    // Dropping the slash makes the parent "/a".
    if (!normal.has_filename() && normal.has_parent_path()) normal = normal.parent_path();
    fs::path failed;
    std::vector<fs::path> made;
    const int code = makeFolders(normal, failed, made);
    // A new folder lasts only once its parent's entries are durable: each
    // parent is synced now, or with the open batch's folders, whose files
    // are what the folder is made for.
    auto* batch = AtomicWriteBatch::current();
    // Runs before `code` is looked at, so folders made ahead of a failure are synced or handed to
    // the batch too.
    for (const auto& folder : made) {
        const fs::path parent = folder.parent_path();
        if (batch) {
            batch->syncFolderAtCommit(parent);
        } else if (const int syncCode = ParallelSync::syncFolder(parent)) {
            return fail(error, posixError(syncCode, parent));
        }
    }
    if (code) return fail(error, posixError(code, failed));
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return fail(error, posixError(ec ? ec.value() : ENOTDIR, path));
    return true;
}

bool NSFileManager::removeItemAtPath(const fs::path& path, Error* error) {
    std::error_code ec;
    // Looks at the link itself, so a link whose target is gone can still be removed. remove_all
    // likewise deletes a link and not what it points to.
    if (!fs::exists(fs::symlink_status(path, ec))) return fail(error, posixError(ENOENT, path));
    if (const int fault = injectedBy(removeFaultHook(), path)) return fail(error, posixError(fault, path));
    fs::remove_all(path, ec);
    if (ec) return fromErrorCode(ec, path, error);
    std::error_code ignored;
    // A marker left behind would exclude a later item of the same name. Usually there is none, so
    // the result is ignored.
    fs::remove(markerPath(path), ignored);
    return true;
}

bool NSFileManager::moveItemAtPath(const fs::path& from, const fs::path& to, Error* error) {
    if (fileExistsAtPath(to)) return fail(error, posixError(EEXIST, to));
    if (const int fault = injectedBy(moveFaultHook(), to)) return fail(error, posixError(fault, to));
    // The rename itself refuses an existing destination: an item that appears
    // between the check above and the move is never replaced.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    std::error_code ec(errno, std::generic_category());
    if (ec.value() == EEXIST) return fail(error, posixError(EEXIST, to));
    // A file system that cannot refuse a replacement gets the plain rename.
    if (ec.value() == EINVAL || ec.value() == ENOSYS) {
        ec.clear();
        fs::rename(from, to, ec);
    }
    // Comes after the fallback because either kind of rename can answer EXDEV. The source is
    // removed only once the copy has succeeded.
    if (ec.value() == EXDEV) {
        // Another file system: copy, then remove the source.
        if (!copyItemAtPath(from, to, error)) return false;
        return removeItemAtPath(from, error);
    }
    return fromErrorCode(ec, from, error);
}

bool NSFileManager::copyItemAtPath(const fs::path& from, const fs::path& to, Error* error) {
    if (fileExistsAtPath(to)) return fail(error, posixError(EEXIST, to));
    if (const int fault = injectedBy(copyFaultHook(), to)) return fail(error, posixError(fault, to));
    std::error_code ec;
    // Links are copied as links, so the copy of a tree does not pull in what they point to.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    return fromErrorCode(ec, from, error);
}

bool NSFileManager::linkItemAtPath(const fs::path& from, const fs::path& to, Error* error) {
    // Makes a second name for the same file, without copying data. Both names must be on one file
    // system, and an existing `to` is refused.
    if (::link(from.c_str(), to.c_str()) != 0) return fail(error, posixError(errno, to));
    return true;
}

bool NSFileManager::replaceItemAtPath(const fs::path& original, const fs::path& replacement, Error* error) {
    // Checked here so that the error names the replacement; a failed rename is reported against
    // the original. The original itself need not exist.
    if (!fileExistsAtPath(replacement)) return fail(error, posixError(ENOENT, replacement));
    return renameIntoPlace(replacement, original, error);
}

std::optional<std::vector<std::string>> NSFileManager::contentsOfDirectoryAtPath(const fs::path& path,
                                                                                 Error* error) {
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) {
        fail(error, posixError(ec.value(), path));
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const auto& entry : it) {
        std::string name = entry.path().filename().string();
        // Names with a leading dot are left out, and an empty folder answers an empty list, not
        // nullopt.
        if (!name.empty() && name[0] != '.') names.push_back(std::move(name));
    }
    // The iteration order is unspecified; sorting by byte value makes the answer repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

uint64_t NSFileManager::recursiveSizeAtPath(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    // Anything but a folder counts its own length, and for a link that is the link's, not its
    // target's. Folders add nothing themselves: files of 100 and 50 bytes at two depths give 150.
    if (!S_ISDIR(info.st_mode)) return static_cast<uint64_t>(info.st_size);
    uint64_t total = 0;
    std::error_code ec;
    // The iterator never follows directory symlinks unless asked to.
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        struct stat entry {};
        if (::lstat(it->path().c_str(), &entry) == 0 && !S_ISDIR(entry.st_mode))
            total += static_cast<uint64_t>(entry.st_size);
    }
    return total;
}

bool NSFileManager::setExcludedFromBackup(const fs::path& path, bool excluded, Error* error) {
    if (!fileExistsAtPath(path)) return fail(error, posixError(ENOENT, path));
    const int rc = excluded ? ::setxattr(path.c_str(), kExcludeAttribute, "1", 1, 0)
                            : ::removexattr(path.c_str(), kExcludeAttribute);
    // Removing an attribute that was never set gives ENODATA, which is already the state asked
    // for.
    if (rc == 0 || (!excluded && errno == ENODATA)) {
        std::error_code ignored;
        // An earlier call may have fallen back to a marker file; left in place, it would make
        // isExcludedFromBackup still answer true.
        if (!excluded) fs::remove(markerPath(path), ignored);
        return true;
    }
    if (errno != ENOTSUP && errno != EPERM) return fail(error, posixError(errno, path));
    // No extended attributes here (some tmpfs and network mounts): a marker file.
    if (excluded) return writeAtomically(markerPath(path), Bytes{'1'}, Protection::Complete, error);
    std::error_code ignored;
    fs::remove(markerPath(path), ignored);
    return true;
}

bool NSFileManager::isExcludedFromBackup(const fs::path& path) {
    char value = 0;
    // The buffer holds one byte, so a longer value makes getxattr fail and the marker file
    // decides. When a one-byte attribute is present, it alone decides.
    if (::getxattr(path.c_str(), kExcludeAttribute, &value, 1) == 1) return value == '1';
    return fileExistsAtPath(markerPath(path));
}

bool NSFileManager::setProtection(const fs::path& path, Protection protection, Error* error) {
    bool isDirectory = false;
    if (!fileExistsAtPath(path, &isDirectory)) return fail(error, posixError(ENOENT, path));
    mode_t mode = 0;
    // Folders get the execute bits as well, without which their entries could not be reached.
    if (protection == Protection::Complete) mode = isDirectory ? 0700 : 0600;
    else mode = isDirectory ? 0755 : 0644;
    if (::chmod(path.c_str(), mode) != 0) return fail(error, posixError(errno, path));
    return true;
}

}  // namespace platform
