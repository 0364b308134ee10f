#include "platform/coredata/SQLiteConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <mutex>

#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/SQLiteConnectionsOpenedAhead.h"
#include "platform/coredata/SQLiteFileHeader.h"
#include "platform/coredata/SQLiteFunctions.h"

namespace platform {

std::unique_ptr<SQLiteConnection> SQLiteConnection::open(const std::filesystem::path& path, bool readOnly,
                                                         Error* error, bool create) {
    if (!readOnly) {
        if (auto ahead = SQLiteConnectionsOpenedAhead::take(path)) return ahead;
    }
    sqlite3* db = nullptr;
    create = create && !readOnly;
    if (create) {
        // SQLite would make the file with the umask's mode; made here first it
        // is owner-only, and SQLite gives its journals the database's mode.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | (create ? SQLITE_OPEN_CREATE : 0) |
                SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        fail(error, sqliteError(NSPersistentStoreOpenError, code, "open " + path.string(), message));
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    SQLiteFunctions::registerAll(db);
    std::unique_ptr<SQLiteConnection> connection(new SQLiteConnection(db, readOnly));
    connection->setPageCacheKiB(kReadCacheKiB);
    connection->setReadMapBytes(kReadMapBytes);
    if (!readOnly) connection->listAsOpen();
    return connection;
}

SQLiteConnection::~SQLiteConnection() {
    cache_.clear();
    if (!readOnly_) {
        unlistAsOpen();
        optimize();
    }
    sqlite3_close_v2(db_);
}

namespace {

// The read-write connections open, first of a list linked through them:
// plain pointers and a mutex with nothing to tear down, so that a connection
// closed late in the process's end finds them still there.
std::mutex openConnectionsMutex;
SQLiteConnection* firstOpenConnection = nullptr;

}  // namespace

void SQLiteConnection::listAsOpen() {
    std::lock_guard lock(openConnectionsMutex);
    nextOpen_ = firstOpenConnection;
    if (nextOpen_) nextOpen_->previousOpen_ = this;
    firstOpenConnection = this;
}

void SQLiteConnection::unlistAsOpen() {
    std::lock_guard lock(openConnectionsMutex);
    if (previousOpen_) previousOpen_->nextOpen_ = nextOpen_;
    else if (firstOpenConnection == this) firstOpenConnection = nextOpen_;
    if (nextOpen_) nextOpen_->previousOpen_ = previousOpen_;
    previousOpen_ = nextOpen_ = nullptr;
}

void SQLiteConnection::optimizeOpenConnections() {
    std::lock_guard lock(openConnectionsMutex);
    for (SQLiteConnection* c = firstOpenConnection; c; c = c->nextOpen_) c->optimize();
}

void SQLiteConnection::optimize() {
    // The statistics for the queries this connection ran (a scan for a filter
    // that keeps most rows, an index for one that keeps few); bounded so that
    // closing a large store stays quick, and skipped rather than waited for
    // when another connection holds the file.
    sqlite3_busy_timeout(db_, 0);
    sqlite3_exec(db_, "PRAGMA analysis_limit = 400; PRAGMA optimize;", nullptr, nullptr, nullptr);
}

bool SQLiteConnection::execute(const std::string& sql, long code, const std::string& context, Error* error) {
    if (readsWithoutMap_ == 0) mapLetGo_ = false;
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return true;
    std::string text = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return fail(error, sqliteError(code, sqlite3_extended_errcode(db_), context, text));
}

std::shared_ptr<SQLiteStatement> SQLiteConnection::statement(const std::string& sql, Error* error) {
    // A statement outside a read without the map may make the map again.
    if (readsWithoutMap_ == 0) mapLetGo_ = false;
    auto it = cache_.find(sql);
    if (it != cache_.end() && !it->second->inUse()) return it->second;
    sqlite3_stmt* raw = nullptr;
    int rc =
        sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(raw);
        fail(error, lastError(NSCoreDataError, "prepare"));
        return nullptr;
    }
    auto made = std::make_shared<SQLiteStatement>(raw);
    if (it != cache_.end()) return made;                        // the cached one is busy: this one is used once
    if (cache_.size() >= kMaxCachedStatements) cache_.clear();  // holders keep theirs alive
    cache_.emplace(sql, made);
    return made;
}

void SQLiteConnection::setPageCacheKiB(int kibibytes) {
    // A negative size counts KiB; the number is ours, never outside input.
    const std::string sql = "PRAGMA cache_size = -" + std::to_string(kibibytes);
    sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

void SQLiteConnection::setReadMapBytes(long long bytes) {
    // The pager's limit and the file's map follow the pragma together; SQLite
    // lets go of a map only while no statement holds one of its pages.
    // Prepared once per size: a large read lets go of the map and takes it back.
    if (auto st = statement("PRAGMA mmap_size = " + std::to_string(bytes), nullptr)) {
        SQLiteStatement::Use use(st);
        while (sqlite3_step(use.get()) == SQLITE_ROW) {
        }
    }
}

SQLiteConnection::ReadTransaction::ReadTransaction(SQLiteConnection& connection)
    : connection_(connection), begun_(sqlite3_exec(connection.db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) {}

SQLiteConnection::ReadTransaction::~ReadTransaction() {
    // Ending a transaction that only read lets go of the lock; it cannot fail
    // while no statement of the connection writes.
    if (begun_) sqlite3_exec(connection_.db_, "COMMIT", nullptr, nullptr, nullptr);
}

long long SQLiteConnection::readMapBytes() const {
    sqlite3_int64 bytes = -1;  // negative: asks without changing it
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_MMAP_SIZE, &bytes) != SQLITE_OK) return 0;
    return bytes;
}

SQLiteConnection::ReadWithoutMap::ReadWithoutMap(SQLiteConnection& connection) : connection_(connection) {
    if (connection_.readsWithoutMap_++ == 0) connection_.setReadMapBytes(0);
}

SQLiteConnection::ReadWithoutMap::~ReadWithoutMap() {
    if (--connection_.readsWithoutMap_ != 0) return;
    connection_.setReadMapBytes(kReadMapBytes);
    connection_.mapLetGo_ = true;
}

std::optional<int64_t> SQLiteConnection::headerVersion() const {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return std::nullopt;  // no file on disk
    // A writer holds the reserved lock from its first change until its
    // commit or rollback is over (for good in exclusive locking mode, whose
    // later commits leave the counter alone): then SQLite is asked instead.
    int reserved = 1;
    if (file->pMethods->xCheckReservedLock(file, &reserved) != SQLITE_OK || reserved) return std::nullopt;
    // Bytes 16-39 of the header. Its size is checked first: a file cut
    // short under a mapping is not read through it.
    constexpr int kFrom = 16;
    unsigned char header[24];
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK || size < kFrom + static_cast<int>(sizeof header) ||
        file->pMethods->xRead(file, header, sizeof header, kFrom) != SQLITE_OK)
        return std::nullopt;
    // Format versions 1 (bytes 18-19): a rollback journal. With a
    // write-ahead log (2) commits do not move the counter.
    if (header[2] != 1 || header[3] != 1) return std::nullopt;
    // The change counter (byte 24) and the size in pages (byte 28).
    const uint64_t counter = sqliteHeaderNumber(header + (24 - kFrom), 4);
    return static_cast<int64_t>(counter << 32 | sqliteHeaderNumber(header + (28 - kFrom), 4));
}

Error SQLiteConnection::lastError(long code, const std::string& context) const {
    return sqliteError(code, sqlite3_extended_errcode(db_), context, sqlite3_errmsg(db_));
}

}  // namespace platform
