/*
 * Keeps the tree of files and folders as rows in SQLite and the file bytes in a content store,
 * joined by the hash in each row. A change locks the mutex, opens a transaction, checks the
 * current row, takes the next number from the counter table and stamps that number on the rows it
 * touches. Deletion only sets a flag, so a deleted path still has a row with a fresh revision for
 * changesAfter to report. The mutex orders the threads that share this connection, while the
 * transaction orders separate processes. Lookups go through rowOf, which also returns deleted
 * rows, so its callers must test the flag.
 */
#include "platform/dropbox/DropboxJournal.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <variant>

#include "platform/coredata/SQLiteConnection.h"
#include "platform/dropbox/DropboxErrors.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSFileManager.h"

namespace platform {

namespace fs = std::filesystem;

// One row of the entries table. The defaults describe a live, empty file, so code that builds a
// row sets just what differs: ensureFolders sets folder and leaves size and content empty, while
// write leaves folder and deleted false, which also revives a deleted path.
struct DropboxJournal::Row {
    std::string key;
    std::string parent;
    bool folder = false;
    int64_t revision = 0;
    int64_t modifiedMs = 0;
    int64_t size = 0;
    std::string content;
    bool deleted = false;
};

namespace {

// Runs at each opening, so every statement must tolerate existing tables. The CHECK limits the
// counter to a single row, and INSERT OR IGNORE leaves its number alone on later openings;
// resetting it would hand out revisions that clients have already seen.
constexpr const char* kJournalSchema =
    "CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY, parent TEXT NOT NULL, folder INTEGER NOT NULL,"
    " revision INTEGER NOT NULL, modified INTEGER NOT NULL, size INTEGER NOT NULL, content TEXT,"
    " deleted INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS entries_parent ON entries(parent);"
    "CREATE INDEX IF NOT EXISTS entries_revision ON entries(revision);"
    "CREATE TABLE IF NOT EXISTS counter(id INTEGER PRIMARY KEY CHECK(id = 1), revision INTEGER NOT NULL);"
    "INSERT OR IGNORE INTO counter VALUES(1, 0);";

// A NULL column becomes an empty string. The length comes from SQLite rather than from a
// terminator, and it is asked for after the text call, because that call may convert the value and
// change its byte count.
std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* bytes = sqlite3_column_text(statement, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes),
                               static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                 : std::string();
}

int64_t nowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The path is rebuilt from its key, so an entry carries the key's form of the name whatever
// spelling the caller used. The key must parse as a path, since the result is dereferenced
// unchecked. Milliseconds become seconds: 1500 gives 1.5.
DropboxEntry entryOf(const DropboxPath& path, bool folder, int64_t revision, int64_t modifiedMs, int64_t size) {
    DropboxEntry entry;
    entry.path = *DropboxPath::fromString(path.key());
    entry.isFolder = folder;
    entry.revision = revision;
    entry.modifiedTime = Date::fromTimeIntervalSince1970(static_cast<double>(modifiedMs) / 1000.0);
    entry.size = size;
    return entry;
}

// Rolls an open transaction back unless it was committed.
class Transaction {
public:
    // IMMEDIATE takes SQLite's write lock at the start. The rows read afterwards therefore cannot
    // be changed by another process before the commit, which the conflict and quota checks rely
    // on.
    explicit Transaction(sqlite3* db) : db_(db) {
        began_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // A failed COMMIT leaves done_ false, so it is rolled back here as well. Nothing is sent when
    // BEGIN failed, as there is no transaction to end.
    ~Transaction() {
        if (began_ && !done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool began() const { return began_; }
    bool commit() {
        done_ = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        return done_;
    }

private:
    sqlite3* db_;
    bool began_ = false;
    bool done_ = false;
};

// SQLite's message describes the latest call on the connection, so the error has to be built
// before anything else runs on it, the rollback included.
Error serviceError(sqlite3* db, const std::string& context) {
    return dropboxError(kDropboxErrorService, context + ": " + sqlite3_errmsg(db));
}

}  // namespace

std::unique_ptr<DropboxJournal> DropboxJournal::open(const fs::path& folder, Error* error) {
    // Every folder made on the way (the account's, its "apps") is owner-only.
    NSFileManager::createDirectoryAtPath(folder);
    auto connection = SQLiteConnection::open(folder / "journal.sqlite", false, nullptr);
    if (!connection) {
        fail(error, dropboxError(kDropboxErrorService, "The app folder's journal cannot be opened"));
        return nullptr;
    }
    // Set before the first statements, so that switching the journal mode and creating the schema
    // also wait for another process instead of failing at once.
    sqlite3_busy_timeout(connection->handle(), kBusyTimeoutMilliseconds);
    std::unique_ptr<DropboxJournal> journal(new DropboxJournal(std::move(connection), folder));
    {
        // Nobody else can hold the new journal yet; the lock is taken because exec requires it.
        MutexLock lock(journal->mutex_);
        if (!journal->exec("PRAGMA journal_mode=WAL", error) || !journal->exec(kJournalSchema, error)) return nullptr;
    }
    return journal;
}

// Members are initialised in the order of their declaration: db_ reads connection_, and contents_
// reads folder_, so each pair must keep its order in the class.
DropboxJournal::DropboxJournal(std::unique_ptr<SQLiteConnection> connection, fs::path folder)
    : connection_(std::move(connection)), db_(connection_->handle()), folder_(std::move(folder)),
      contents_(folder_ / "contents") {}

// Defined here, where SQLiteConnection is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
DropboxJournal::~DropboxJournal() = default;

std::unique_ptr<SQLiteStatement::Use> DropboxJournal::prepare(const char* sql,
                                                              std::initializer_list<Parameter> parameters) {
    auto statement = connection_->statement(sql, nullptr);
    if (!statement) return nullptr;
    auto use = std::make_unique<SQLiteStatement::Use>(statement);
    int index = 1;
    for (const auto& parameter : parameters) {
        // SQLITE_TRANSIENT makes SQLite copy the text. The parameters are temporaries of the
        // caller's expression and are gone by the time the statement is stepped.
        if (const auto* text = std::get_if<std::string>(&parameter))
            sqlite3_bind_text(use->get(), index++, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_int64(use->get(), index++, std::get<int64_t>(parameter));
    }
    return use;
}

// A statement that could not be prepared counts as SQLITE_ERROR, so callers check one result
// instead of testing for null first.
int DropboxJournal::step(const std::unique_ptr<SQLiteStatement::Use>& use) {
    return use ? sqlite3_step(use->get()) : SQLITE_ERROR;
}

bool DropboxJournal::exec(const char* sql, Error* error) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    return fail(error, serviceError(db_, "journal"));
}

// Finds a row whether or not it is marked deleted. An empty answer has two meanings, told apart by
// the error code: NotFound when there is no row, Service when the query failed. Callers that treat
// a missing path as normal pass their own Error to see which it was.
std::optional<DropboxJournal::Row> DropboxJournal::rowOf(const std::string& key, Error* error) {
    auto select =
        prepare("SELECT parent, folder, revision, modified, size, content, deleted FROM entries WHERE key = ?", {key});
    const int result = step(select);
    if (result == SQLITE_ROW) {
        auto* row_ = select->get();
        Row row;
        row.key = key;
        row.parent = columnText(row_, 0);
        row.folder = sqlite3_column_int64(row_, 1) != 0;
        row.revision = sqlite3_column_int64(row_, 2);
        row.modifiedMs = sqlite3_column_int64(row_, 3);
        row.size = sqlite3_column_int64(row_, 4);
        row.content = columnText(row_, 5);
        row.deleted = sqlite3_column_int64(row_, 6) != 0;
        return row;
    }
    if (result != SQLITE_DONE && error) *error = serviceError(db_, "lookup");
    else if (error) *error = dropboxError(kDropboxErrorNotFound, "The path does not exist");
    return std::nullopt;
}

// Must run inside the caller's transaction: the update and the read then see the same number, and
// a rollback gives it back. The counter starts at 0, so the first revision is 1 and 0 is free to
// mean failure.
int64_t DropboxJournal::nextRevision(Error* error) {
    if (!exec("UPDATE counter SET revision = revision + 1 WHERE id = 1", error)) return 0;
    return lastRevisionLocked();
}

bool DropboxJournal::putRow(const Row& row, Error* error) {
    auto put = prepare("INSERT OR REPLACE INTO entries(key, parent, folder, revision, modified, size, content, deleted)"
                       " VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
                       {row.key, row.parent, int64_t(row.folder), row.revision, row.modifiedMs, row.size, row.content,
                        int64_t(row.deleted)});
    if (step(put) == SQLITE_DONE) return true;
    return fail(error, serviceError(db_, "write"));
}

// Walks up until it meets a live folder or the root, then adds rows on the way back, parents
// first. With only /a present, a call for /a/b/c adds /a/b and then /a/b/c, both with the given
// revision. Stopping at the first live folder is enough because remove marks whole subtrees, so a
// live folder has live parents.
bool DropboxJournal::ensureFolders(const DropboxPath& folder, int64_t revision, double, Error* error) {
    if (folder.isRoot()) return true;
    Error lookup;
    auto row = rowOf(folder.key(), &lookup);
    if (row && !row->deleted) {
        if (!row->folder) return fail(error, dropboxError(kDropboxErrorNotAFolder, "A file is in the way"));
        return true;
    }
    // Only a failed query stops the work here. A missing row, or one marked deleted, goes on to be
    // written, and putRow replaces the deleted one.
    if (lookup.code == kDropboxErrorService) return fail(error, lookup);
    if (!ensureFolders(folder.parent(), revision, 0, error)) return false;
    Row made;
    made.key = folder.key();
    made.parent = folder.parent().key();
    made.folder = true;
    made.revision = revision;
    made.modifiedMs = nowMilliseconds();
    return putRow(made, error);
}

std::optional<DropboxEntry> DropboxJournal::info(const DropboxPath& path, Error* error) {
    // The root has no row in the table, so it is answered as a folder with revision, time and size
    // 0.
    if (path.isRoot()) return entryOf(path, true, 0, 0, 0);
    MutexLock lock(mutex_);
    auto row = rowOf(path.key(), error);
    if (!row) return std::nullopt;
    if (row->deleted) {
        fail(error, dropboxError(kDropboxErrorNotFound, "The path does not exist"));
        return std::nullopt;
    }
    return entryOf(path, row->folder, row->revision, row->modifiedMs, row->size);
}

std::optional<std::vector<DropboxEntry>> DropboxJournal::list(const DropboxPath& folder, Error* error) {
    MutexLock lock(mutex_);
    if (!folder.isRoot()) {
        auto row = rowOf(folder.key(), error);
        if (!row) return std::nullopt;
        if (row->deleted) {
            fail(error, dropboxError(kDropboxErrorNotFound, "The folder does not exist"));
            return std::nullopt;
        }
        if (!row->folder) {
            fail(error, dropboxError(kDropboxErrorNotAFolder, "The path is a file"));
            return std::nullopt;
        }
    }
    auto select = prepare("SELECT key, folder, revision, modified, size FROM entries WHERE parent = ? AND deleted = 0"
                          " ORDER BY key",
                          {folder.key()});
    std::vector<DropboxEntry> entries;
    int result;
    while ((result = step(select)) == SQLITE_ROW) {
        auto* row = select->get();
        // The journal is outside input: a key that is not a path is skipped.
        auto path = DropboxPath::fromString(columnText(row, 0));
        if (!path) continue;
        entries.push_back(entryOf(*path, sqlite3_column_int64(row, 1) != 0, sqlite3_column_int64(row, 2),
                                  sqlite3_column_int64(row, 3), sqlite3_column_int64(row, 4)));
    }
    // A statement that could not be prepared ends here too, so a failure is never mistaken for an
    // empty folder.
    if (result != SQLITE_DONE) {
        fail(error, serviceError(db_, "list"));
        return std::nullopt;
    }
    return entries;
}

std::optional<DropboxEntry> DropboxJournal::createFolder(const DropboxPath& path, Error* error) {
    if (path.isRoot()) {
        fail(error, dropboxError(kDropboxErrorExists, "The root exists"));
        return std::nullopt;
    }
    MutexLock lock(mutex_);
    // Declared after the lock, so it is destroyed first: an early return rolls back while the
    // mutex is still held.
    Transaction transaction(db_);
    if (!transaction.began()) {
        fail(error, serviceError(db_, "begin"));
        return std::nullopt;
    }
    Error lookup;
    auto row = rowOf(path.key(), &lookup);
    if (row && !row->deleted) {
        fail(error, dropboxError(kDropboxErrorExists, "Something is at the path already"));
        return std::nullopt;
    }
    const int64_t revision = nextRevision(error);
    // Called with the path itself rather than its parent, so ensureFolders makes the requested
    // folder along with whatever is missing above it, under one revision.
    if (!revision || !ensureFolders(path, revision, 0, error) || !transaction.commit()) return std::nullopt;
    auto made = rowOf(path.key(), nullptr);
    return entryOf(path, true, revision, made ? made->modifiedMs : 0, 0);
}

// Finds a free name beside the path: notes.txt becomes "notes (conflicted copy DATE).txt", then
// "notes (conflicted copy DATE 2).txt" and so on, DATE being the UTC day. Runs inside the writer's
// transaction, so the name stays free until the commit. An empty answer means a lookup failed.
std::string DropboxJournal::conflictedCopyName(const DropboxPath& path, Error* error) {
    const auto name = path.name();
    const auto dot = name.rfind('.');
    // A dot at the start does not begin an extension: .profile is all stem, while a.tar.gz splits
    // into a.tar and .gz.
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const auto stem = hasExtension ? name.substr(0, dot) : name;
    const auto extension = hasExtension ? name.substr(dot) : std::string();
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
    for (int attempt = 1;; ++attempt) {
        auto candidate = stem + " (conflicted copy " + date + (attempt > 1 ? " " + std::to_string(attempt) : "") +
                         ")" + extension;
        // Keys are in lower case, so the candidate is looked up that way, though it is returned
        // with its own capitals.
        const auto key = path.parent().childPath(DropboxPath::lowercase(candidate)).key();
        Error lookup;
        auto row = rowOf(key, &lookup);
        if (!row && lookup.code == kDropboxErrorService) {
            fail(error, lookup);
            return {};
        }
        if (!row || row->deleted) return candidate;
    }
}

std::optional<DropboxEntry> DropboxJournal::write(const DropboxPath& path, const fs::path& source,
                                                  std::optional<int64_t> baseRevision, int64_t quotaBytes,
                                                  Error* error) {
    if (path.isRoot()) {
        fail(error, dropboxError(kDropboxErrorNotAFolder, "The root is a folder"));
        return std::nullopt;
    }
    // The content is copied in before the journal is locked: a large file
    // does not hold the other writers back.
    Error storeError;
    auto stored = contents_.store(source, &storeError);
    if (!stored) {
        fail(error, storeError);
        return std::nullopt;
    }
    MutexLock lock(mutex_);
    Transaction transaction(db_);
    if (!transaction.began()) {
        fail(error, serviceError(db_, "begin"));
        return std::nullopt;
    }
    Error lookup;
    auto row = rowOf(path.key(), &lookup);
    if (!row && lookup.code == kDropboxErrorService) {
        fail(error, lookup);
        return std::nullopt;
    }
    const bool present = row && !row->deleted;
    if (present && row->folder) {
        fail(error, dropboxError(kDropboxErrorNotAFolder, "A folder is at the path"));
        return std::nullopt;
    }
    DropboxPath target = path;
    // If the row is at revision 12, a base of 12 replaces the file, while a base of 9 or none at
    // all diverts the content to a conflicted copy. When the path is absent or deleted the base is
    // not consulted and the file is written at the path itself.
    if (present && (!baseRevision || *baseRevision != row->revision)) {
        const auto name = conflictedCopyName(path, error);
        if (name.empty()) return std::nullopt;
        target = path.parent().childPath(name);
    }
    // The bytes of a replaced file are freed by the write, but a conflicted copy replaces nothing.
    // With 900 used, 300 replaced and a quota of 1000, a new file of 400 fits exactly and one of
    // 401 is refused.
    const int64_t replaced = (present && target == path) ? row->size : 0;
    if (usedBytesLocked() - replaced + stored->size > quotaBytes) {
        fail(error, dropboxError(kDropboxErrorQuota, "The account's space is full"));
        return std::nullopt;
    }
    const int64_t revision = nextRevision(error);
    // Missing parents get the same revision as the file, so a client sees them arrive together.
    if (!revision || !ensureFolders(target.parent(), revision, 0, error)) return std::nullopt;
    Row written;
    written.key = target.key();
    written.parent = target.parent().key();
    written.revision = revision;
    written.modifiedMs = nowMilliseconds();
    written.size = stored->size;
    written.content = stored->hash;
    if (!putRow(written, error)) return std::nullopt;
    if (!transaction.commit()) {
        fail(error, serviceError(db_, "commit"));
        return std::nullopt;
    }
    return entryOf(target, false, revision, written.modifiedMs, written.size);
}

bool DropboxJournal::remove(const DropboxPath& path, Error* error) {
    if (path.isRoot()) return fail(error, dropboxError(kDropboxErrorBadPath, "The root cannot be deleted"));
    MutexLock lock(mutex_);
    Transaction transaction(db_);
    if (!transaction.began()) return fail(error, serviceError(db_, "begin"));
    auto row = rowOf(path.key(), error);
    if (!row) return false;
    if (row->deleted) return fail(error, dropboxError(kDropboxErrorNotFound, "The path does not exist"));
    const int64_t revision = nextRevision(error);
    if (!revision) return false;
    // Marks the path and its subtree in one statement with one revision. The slash added to the
    // prefix keeps siblings out: for /a the prefix is /a/, which matches /a/b but not /ab.
    // Comparing with substr rather than LIKE keeps % and _ in names from acting as wildcards. Rows
    // already deleted keep their older revision and are not reported again.
    auto mark = prepare("UPDATE entries SET deleted = 1, revision = ?1 WHERE deleted = 0 AND"
                        " (key = ?2 OR substr(key, 1, length(?3)) = ?3)",
                        {revision, path.key(), path.key() + "/"});
    if (step(mark) != SQLITE_DONE) return fail(error, serviceError(db_, "delete"));
    return transaction.commit() || fail(error, serviceError(db_, "commit"));
}

bool DropboxJournal::copyRevision(const DropboxPath& path, int64_t revision, const fs::path& destination,
                                  Error* error) {
    std::optional<Row> row;
    {
        // Held for the lookup alone, so that copying a large file does not block other users of
        // the journal.
        MutexLock lock(mutex_);
        row = rowOf(path.key(), error);
    }
    if (!row) return false;
    if (row->deleted || row->folder || row->revision != revision)
        return fail(error, dropboxError(kDropboxErrorNotFound, "That version of the file is gone"));
    // The content name comes from the database and selects what the store copies, so it must have
    // the form of a hash before it is used.
    if (!UbiquityContentStore::isHash(row->content))
        return fail(error, dropboxError(kDropboxErrorService, "The journal names no content"));
    return contents_.checkOut(row->content, row->size, destination, error);
}

std::vector<std::string> DropboxJournal::changesAfter(int64_t revision, int64_t* lastRevisionOut) {
    MutexLock lock(mutex_);
    std::vector<std::string> keys;
    // The upper bound is fixed before the rows are read. A change that another process commits in
    // between has a higher revision and is left for the next call, instead of being returned now
    // and again later. The max keeps the answer from falling below the caller's own revision.
    const int64_t newest = std::max(lastRevisionLocked(), revision);
    auto select = prepare("SELECT key FROM entries WHERE revision > ? AND revision <= ? ORDER BY revision",
                          {revision, newest});
    while (step(select) == SQLITE_ROW) keys.push_back(columnText(select->get(), 0));
    if (lastRevisionOut) *lastRevisionOut = newest;
    return keys;
}

int64_t DropboxJournal::lastRevision() {
    MutexLock lock(mutex_);
    return lastRevisionLocked();
}

// For callers that already hold the mutex, which lastRevision would try to lock again. It gives 0
// when the counter cannot be read, which nextRevision's callers take as failure.
int64_t DropboxJournal::lastRevisionLocked() {
    mutex_.assertHeld();
    auto last = prepare("SELECT revision FROM counter WHERE id = 1", {});
    return step(last) == SQLITE_ROW ? sqlite3_column_int64(last->get(), 0) : 0;
}

int64_t DropboxJournal::usedBytes() {
    MutexLock lock(mutex_);
    return usedBytesLocked();
}

// Counts the size of each live file row, so two files with the same content both count in full.
// COALESCE turns the NULL that SUM gives for no rows into 0.
int64_t DropboxJournal::usedBytesLocked() {
    mutex_.assertHeld();
    auto sum = prepare("SELECT COALESCE(SUM(size), 0) FROM entries WHERE deleted = 0 AND folder = 0", {});
    return step(sum) == SQLITE_ROW ? sqlite3_column_int64(sum->get(), 0) : 0;
}

}  // namespace platform
