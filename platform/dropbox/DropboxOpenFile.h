#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/dropbox/DropboxEntry.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

class DropboxFileSystem;

// A file of the app folder opened by this client, held at one revision
// until it is updated. Its status is idle (1) or uploading (2, while this
// client writes it); a newer revision on the service shows as a newer
// status. Reads and writes are streamed. Closed when destroyed. Thread-safe.
class DropboxOpenFile {
public:
    static constexpr int kStateIdle = 1;
    static constexpr int kStateUploading = 2;

    struct Status {
        int state = kStateIdle;
    };

    DropboxOpenFile(std::shared_ptr<DropboxFileSystem> fileSystem, DropboxPath path,
                    std::optional<DropboxEntry> entry);
    ~DropboxOpenFile();
    DropboxOpenFile(const DropboxOpenFile&) = delete;
    DropboxOpenFile& operator=(const DropboxOpenFile&) = delete;

    const DropboxPath& path() const { return path_; }
    Status status() const;
    // The status of a newer revision on the service, or none (also when the
    // service cannot be reached).
    std::optional<Status> newerStatus() const;
    // Moves to the service's current revision.
    bool update(Error* error = nullptr);
    // The revision held (none for a new file not yet written).
    std::optional<DropboxEntry> info() const;
    // Writes the held revision's content into `destination` (replaced
    // atomically), staged in the client's cache.
    bool readToFile(const std::filesystem::path& destination, Error* error = nullptr);
    // Uploads the local file (left where it is) as the next revision. When
    // the service moved on since the held revision, the service keeps this
    // content as a conflicted copy beside the file and answers its entry.
    std::optional<DropboxEntry> writeContentsOfFile(const std::filesystem::path& localFile, Error* error = nullptr);
    // Uploads the local file as an edit of the given revision, whatever
    // revision is held: when it is no longer the file's, the content becomes
    // a conflicted copy beside the file.
    std::optional<DropboxEntry> writeContentsOfFileBasedOn(const std::filesystem::path& localFile, int64_t revision,
                                                           Error* error = nullptr);
    void close();

private:
    std::optional<DropboxEntry> write(const std::filesystem::path& localFile, std::optional<int64_t> base,
                                      Error* error);

    std::shared_ptr<DropboxFileSystem> fileSystem_;
    DropboxPath path_;
    mutable Mutex mutex_;
    std::optional<DropboxEntry> entry_ KESTRIN_GUARDED_BY(mutex_);
    bool closed_ KESTRIN_GUARDED_BY(mutex_) = false;
};

}  // namespace platform
