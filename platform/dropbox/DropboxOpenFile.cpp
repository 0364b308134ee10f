/*
 * A handle on one path that remembers which revision it last saw, in entry_. Reads fetch exactly
 * that revision and writes normally offer it as their base, so the journal can tell when another
 * client has changed the file in between. update moves the handle to the current revision, and a
 * write that lands at the handle's own path does the same. The mutex guards entry_ and closed_ and
 * is not held while contents are copied.
 */
#include "platform/dropbox/DropboxOpenFile.h"

#include <unistd.h>

#include <random>

#include "platform/dropbox/DropboxErrors.h"
#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/dropbox/DropboxJournal.h"
#include "platform/foundation/MutexLock.h"

namespace platform {

namespace fs = std::filesystem;

// No entry means a new file that has not been written yet; reading fails until a write or update
// supplies one.
DropboxOpenFile::DropboxOpenFile(std::shared_ptr<DropboxFileSystem> fileSystem, DropboxPath path,
                                 std::optional<DropboxEntry> entry)
    : fileSystem_(std::move(fileSystem)), path_(std::move(path)), entry_(std::move(entry)) {}

DropboxOpenFile::~DropboxOpenFile() { close(); }

// The flag is tested and set under the lock, so the file system is told once even when close is
// called again, as the destructor does.
void DropboxOpenFile::close() {
    MutexLock lock(mutex_);
    if (closed_) return;
    closed_ = true;
    fileSystem_->closed(path_.key());
}

DropboxOpenFile::Status DropboxOpenFile::status() const {
    return Status{fileSystem_->isUploading(path_.key()) ? kStateUploading : kStateIdle};
}

// With revision 7 held, a current revision of 9 gives a status and 7 gives none. A handle without
// an entry treats any file now at the path as newer. A failed lookup looks the same as nothing
// newer.
std::optional<DropboxOpenFile::Status> DropboxOpenFile::newerStatus() const {
    auto current = fileSystem_->fileInfoForPath(path_);
    MutexLock lock(mutex_);
    if (!current || current->isFolder) return std::nullopt;
    if (entry_ && current->revision <= entry_->revision) return std::nullopt;
    return Status{kStateIdle};
}

bool DropboxOpenFile::update(Error* error) {
    auto current = fileSystem_->fileInfoForPath(path_, error);
    if (!current) return false;
    MutexLock lock(mutex_);
    entry_ = current;
    return true;
}

std::optional<DropboxEntry> DropboxOpenFile::info() const {
    MutexLock lock(mutex_);
    return entry_;
}

// Asks for the revision held by the handle, not the latest one. Once another client has replaced
// the file this fails with NotFound until update is called.
bool DropboxOpenFile::readToFile(const fs::path& destination, Error* error) {
    std::optional<DropboxEntry> entry;
    {
        MutexLock lock(mutex_);
        if (closed_) return fail(error, dropboxError(kDropboxErrorClosed, "The file is closed"));
        entry = entry_;
    }
    if (!entry) return fail(error, dropboxError(kDropboxErrorNotFound, "The file has no content yet"));
    if (!fileSystem_->reachable(error)) return false;
    std::random_device random;
    // The process id and a random number keep downloads that share the cache folder apart, since
    // copyRevision needs a destination that does not exist.
    const auto staged = fileSystem_->cache_ / ("download-" + std::to_string(::getpid()) + "-" +
                                               std::to_string(random()) + "-" + std::to_string(entry->revision));
    if (!fileSystem_->journal_->copyRevision(path_, entry->revision, staged, error)) return false;
    std::error_code code;
    // The content is complete before it takes the destination's name, so a reader there never
    // meets a half-copied file.
    fs::rename(staged, destination, code);
    if (code) {
        fs::remove(staged, code);
        return fail(error, Error::withDescription(NSPOSIXErrorDomain, code.value(), code.message()));
    }
    return true;
}

// Without an entry no base is sent, so a file that someone else has created at the path meanwhile
// is kept and this content becomes a conflicted copy.
std::optional<DropboxEntry> DropboxOpenFile::writeContentsOfFile(const fs::path& localFile, Error* error) {
    std::optional<int64_t> base;
    {
        MutexLock lock(mutex_);
        if (entry_) base = entry_->revision;
    }
    return write(localFile, base, error);
}

std::optional<DropboxEntry> DropboxOpenFile::writeContentsOfFileBasedOn(const fs::path& localFile, int64_t revision,
                                                                        Error* error) {
    return write(localFile, revision, error);
}

std::optional<DropboxEntry> DropboxOpenFile::write(const fs::path& localFile, std::optional<int64_t> base,
                                                   Error* error) {
    {
        MutexLock lock(mutex_);
        if (closed_) {
            fail(error, dropboxError(kDropboxErrorClosed, "The file is closed"));
            return std::nullopt;
        }
    }
    if (!fileSystem_->reachable(error)) return std::nullopt;
    // Set and cleared around the journal's write, whether it succeeds or fails, because status
    // reads this mark.
    fileSystem_->setUploading(path_.key(), true);
    auto written = fileSystem_->journal_->write(path_, localFile, base, fileSystem_->quotaBytes(), error);
    fileSystem_->setUploading(path_.key(), false);
    // A conflicted copy has another path, so the handle keeps its old entry: the next write still
    // offers the outdated base and cannot overwrite the other client's version.
    if (written && written->path == path_) {
        MutexLock lock(mutex_);
        entry_ = written;
    }
    return written;
}

}  // namespace platform
