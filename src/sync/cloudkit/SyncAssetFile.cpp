/*
 * Replaces a local file by a fetched one in two steps. stage copies the asset into a temporary
 * file for the target and flushes it; commit renames that file over the target. A non-empty
 * temporary_ means that this object owns a file still to be removed, and commit, moves and discard
 * all keep to that rule.
 */
#include "sync/cloudkit/SyncAssetFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "platform/foundation/NSFileManager.h"

namespace kestrin {

namespace {

// Copies the source descriptor into the destination descriptor, then flushes it.
bool copyContent(int source, int destination, const std::filesystem::path& target, platform::Error* error) {
    std::array<char, 64 * 1024> buffer{};
    for (;;) {
        const ssize_t got = ::read(source, buffer.data(), buffer.size());
        if (got == 0) break;
        if (got < 0) {
            // A read interrupted by a signal has failed at nothing and is simply tried again.
            if (errno == EINTR) continue;
            return platform::fail(error, platform::NSFileManager::posixError(errno, target));
        }
        // write may take less than it was given: of 65536 bytes read, a first write of 40000
        // leaves 25536, which the next turn writes from offset 40000.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(destination, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return platform::fail(error, platform::NSFileManager::posixError(errno, target));
            }
            done += put;
        }
    }
    // Flushed before any rename, so that the target's name is not given to content that has yet to
    // reach the disk.
    if (::fsync(destination) != 0) return platform::fail(error, platform::NSFileManager::posixError(errno, target));
    return true;
}

}  // namespace

std::optional<SyncAssetFile> SyncAssetFile::stage(const std::filesystem::path& assetFile,
                                                  const std::filesystem::path& target, platform::Error* error) {
    // A symbolic link as the last part of the path is refused, not followed.
    const int source = ::open(assetFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (source < 0) {
        platform::fail(error, platform::NSFileManager::posixError(errno, assetFile));
        return std::nullopt;
    }
    std::filesystem::path temporary;
    // Stays -1 when the folder cannot be made, so one test below covers both failures.
    int destination = -1;
    if (platform::NSFileManager::createDirectoryAtPath(target.parent_path(), error))
        destination = platform::NSFileManager::createTemporaryFileFor(target, temporary, error);
    if (destination < 0) {
        ::close(source);
        return std::nullopt;
    }
    // Takes ownership before the copying starts: each early return from here on removes the
    // temporary file through the destructor.
    SyncAssetFile staged(temporary, target);
    const bool copied = copyContent(source, destination, target, error);
    ::close(source);
    // Closing can report a late write error, so it counts as part of the copy; an error of the
    // copy itself is reported first.
    const bool closed = ::close(destination) == 0;
    if (!copied) return std::nullopt;
    if (!closed) {
        platform::fail(error, platform::NSFileManager::posixError(errno, target));
        return std::nullopt;
    }
    return staged;
}

SyncAssetFile::SyncAssetFile(SyncAssetFile&& other) noexcept
    : temporary_(std::move(other.temporary_)), target_(std::move(other.target_)) {
    // A moved-from path has no guaranteed content; left set, it could make both objects remove the
    // same file.
    other.temporary_.clear();
}

SyncAssetFile& SyncAssetFile::operator=(SyncAssetFile&& other) noexcept {
    if (this != &other) {
        // The file owned so far goes first, as its path is about to be overwritten.
        discard();
        temporary_ = std::move(other.temporary_);
        target_ = std::move(other.target_);
        other.temporary_.clear();
    }
    return *this;
}

SyncAssetFile::~SyncAssetFile() { discard(); }

bool SyncAssetFile::commit(platform::Error* error) {
    // Nothing is staged after an earlier commit or a move; this answers false without setting the
    // error.
    if (temporary_.empty()) return false;
    if (!platform::NSFileManager::renameIntoPlace(temporary_, target_, error)) return false;
    // The file now is the target, so the destructor must find nothing to remove.
    temporary_.clear();
    return true;
}

void SyncAssetFile::discard() {
    if (temporary_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    temporary_.clear();
}

}  // namespace kestrin
