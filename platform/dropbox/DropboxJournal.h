#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/coredata/SQLiteStatement.h"
#include "platform/dropbox/DropboxEntry.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/ubiquity/UbiquityContentStore.h"

struct sqlite3;

namespace platform {

class SQLiteConnection;

// The service copy of one account's app folder, in the shared cloud folder: a
// journal in SQLite (path in lower case, folder flag, revision, modified time,
// size, content name, deletion) beside the contents, kept once per content.
// Several processes use it at once: one transaction per operation and a busy
// time-out. Every change takes the next revision of the folder, so a client
// learns what changed after the last revision it saw. Writing a file creates
// its missing parent folders. A write based on a revision that is no longer
// the file's is kept beside it as a "conflicted copy". Thread-safe; not copyable.
class DropboxJournal {
public:
    static constexpr int kBusyTimeoutMilliseconds = 15000;

    // Opens (creating) the journal in `folder`.
    static std::unique_ptr<DropboxJournal> open(const std::filesystem::path& folder, Error* error = nullptr);
    ~DropboxJournal();
    DropboxJournal(const DropboxJournal&) = delete;
    DropboxJournal& operator=(const DropboxJournal&) = delete;

    // The entry of a path; kDropboxErrorNotFound when it is absent or deleted.
    std::optional<DropboxEntry> info(const DropboxPath& path, Error* error = nullptr);
    // The entries directly in a folder; kDropboxErrorNotFound for a missing
    // folder, kDropboxErrorNotAFolder for a file.
    std::optional<std::vector<DropboxEntry>> list(const DropboxPath& folder, Error* error = nullptr);
    // Creates the folder and its missing parents; kDropboxErrorExists when
    // something is at the path already.
    std::optional<DropboxEntry> createFolder(const DropboxPath& path, Error* error = nullptr);
    // Stores the local file at the path, streamed. `baseRevision` is the
    // revision the writer's copy came from (none for a new file): when the
    // path holds another revision, the content goes to a conflicted copy
    // beside it, whose entry is answered. kDropboxErrorQuota when the
    // account's `quotaBytes` would be passed; nothing is changed then.
    std::optional<DropboxEntry> write(const DropboxPath& path, const std::filesystem::path& source,
                                      std::optional<int64_t> baseRevision, int64_t quotaBytes,
                                      Error* error = nullptr);
    // Marks the path, and everything below it, deleted.
    bool remove(const DropboxPath& path, Error* error = nullptr);
    // Copies the content of the file's given revision into `destination`
    // (which must not exist), streamed; kDropboxErrorNotFound when that
    // revision is no longer the file's.
    bool copyRevision(const DropboxPath& path, int64_t revision, const std::filesystem::path& destination,
                      Error* error = nullptr);
    // The paths (lower case) changed after `revision`, and the folder's last revision.
    std::vector<std::string> changesAfter(int64_t revision, int64_t* lastRevision);
    int64_t lastRevision();
    // Bytes of the files present.
    int64_t usedBytes();

private:
    using Parameter = std::variant<std::string, int64_t>;
    DropboxJournal(std::unique_ptr<SQLiteConnection> connection, std::filesystem::path folder);
    // A cached statement with the parameters bound in order (texts copied);
    // null when it cannot be prepared.
    std::unique_ptr<SQLiteStatement::Use> prepare(const char* sql, std::initializer_list<Parameter> parameters)
        KESTRIN_REQUIRES(mutex_);
    static int step(const std::unique_ptr<SQLiteStatement::Use>& use);
    int64_t lastRevisionLocked() KESTRIN_REQUIRES(mutex_);
    struct Row;
    std::optional<Row> rowOf(const std::string& key, Error* error) KESTRIN_REQUIRES(mutex_);
    bool exec(const char* sql, Error* error) KESTRIN_REQUIRES(mutex_);
    int64_t nextRevision(Error* error) KESTRIN_REQUIRES(mutex_);
    bool ensureFolders(const DropboxPath& folder, int64_t revision, double now, Error* error) KESTRIN_REQUIRES(mutex_);
    bool putRow(const Row& row, Error* error) KESTRIN_REQUIRES(mutex_);
    int64_t usedBytesLocked() KESTRIN_REQUIRES(mutex_);
    std::string conflictedCopyName(const DropboxPath& path, Error* error) KESTRIN_REQUIRES(mutex_);

    Mutex mutex_;
    std::unique_ptr<SQLiteConnection> connection_ KESTRIN_GUARDED_BY(mutex_);
    sqlite3* db_ KESTRIN_GUARDED_BY(mutex_);
    std::filesystem::path folder_;
    UbiquityContentStore contents_;
};

}  // namespace platform
