#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/coredata/SQLiteStatement.h"
#include "platform/foundation/Error.h"

struct sqlite3;

namespace platform {

// An open SQLite database file with a cache of prepared statements. Closed
// when destroyed. Not thread-safe; not copyable.
class SQLiteConnection {
public:
    // Opens the file; a missing file is created (owner-only, mode 0600, so its
    // journals are too) unless read-only or `create` is false. nullptr and an
    // error (NSPersistentStoreOpenError) when SQLite cannot open it. A
    // read-write opening takes the connection opened ahead for the same file,
    // if any (SQLiteConnectionsOpenedAhead).
    static std::unique_ptr<SQLiteConnection> open(const std::filesystem::path& path, bool readOnly, Error* error,
                                                  bool create = true);
    // Brings the planner's statistics up to date on every read-write
    // connection still open, as closing each does: for a process that ends
    // without closing its stores. Only while no other thread uses one.
    static void optimizeOpenConnections();
    ~SQLiteConnection();
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    sqlite3* handle() const { return db_; }
    bool isReadOnly() const { return readOnly_; }

    // Runs SQL without parameters; on failure an error with `code` and the
    // `context` words.
    bool execute(const std::string& sql, long code, const std::string& context, Error* error);

    // A prepared statement for `sql`, prepared once and reused. A statement
    // that is busy in an outer call is not shared: a fresh one is made.
    std::shared_ptr<SQLiteStatement> statement(const std::string& sql, Error* error);

    // An error carrying SQLite's last result code and message.
    Error lastError(long code, const std::string& context) const;

    // The page cache of the connection, at most `kibibytes`; pages beyond it
    // are freed at once. Reads keep kReadCacheKiB (a fetch walks its rows
    // once, so a larger cache only holds pages already read); a save takes
    // kWriteCacheKiB while it runs, so that a large transaction spills its
    // pages to the file as seldom as before.
    void setPageCacheKiB(int kibibytes);
    static constexpr int kReadCacheKiB = 512;
    static constexpr int kWriteCacheKiB = 2000;
    // Reads take the file's pages through a memory map of up to this size:
    // queries that come back to the same rows (a count, a list reloaded)
    // find them in the system's file cache without a read call or a copy, and
    // the connection's own page cache stays within its bound. Writes still
    // go through the file, journal and syncs as before.
    static constexpr long long kReadMapBytes = 256LL * 1024 * 1024;

    // Takes the file's pages out of the process while a read that passes
    // over much of the file once (a whole table in storage order) runs: the
    // map is let go (its pages leave the process's resident memory; the
    // system keeps them in its file cache) and the read goes through the
    // bounded page cache; the map comes back afterwards, made again as later
    // reads touch it. While a statement of the connection still holds mapped
    // pages, SQLite keeps the map as it is: nothing changes then. Nested
    // ones leave the map to the outermost.
    class ReadWithoutMap {
    public:
        explicit ReadWithoutMap(SQLiteConnection& connection);
        ~ReadWithoutMap();
        ReadWithoutMap(const ReadWithoutMap&) = delete;
        ReadWithoutMap& operator=(const ReadWithoutMap&) = delete;

    private:
        SQLiteConnection& connection_;
    };
    // Several reads as one: from the first of them to the end of the scope
    // the connection holds one shared lock on the file, so the file is locked
    // and looked at for a journal left by a crash once rather than at each
    // statement, and every read sees the same state of the file. Reads only:
    // a write inside would be committed at the end of the scope. Not nested.
    class ReadTransaction {
    public:
        explicit ReadTransaction(SQLiteConnection& connection);
        ~ReadTransaction();
        ReadTransaction(const ReadTransaction&) = delete;
        ReadTransaction& operator=(const ReadTransaction&) = delete;

    private:
        SQLiteConnection& connection_;
        bool begun_;
    };

    // The size the file is mapped up to now, in bytes (0: read without a map).
    long long readMapBytes() const;
    // Whether the last read of the connection was one without the map: the
    // map has not been made again since, and a read of a few pages (a count)
    // takes them through the page cache rather than through a map made again
    // page by page.
    bool mapLetGo() const { return mapLetGo_; }

    // The main file's change counter (high half) and size in pages (low half)
    // as its header holds them now, read without a transaction. nullopt
    // unless the file is a rollback-journal database of at least a header
    // that no connection (this one included) holds a write lock on. Every
    // commit to such a file rewrites its first page with the counter moved
    // before it completes, so a value read here that is unchanged since an
    // earlier one shows that no commit was completed in between.
    std::optional<int64_t> headerVersion() const;

private:
    SQLiteConnection(sqlite3* db, bool readOnly) : db_(db), readOnly_(readOnly) {}
    // Maps the file up to `bytes` (0: no map), as SQLite allows it now.
    void setReadMapBytes(long long bytes);
    // Keeps the planner's statistics current for the queries run (read-write only).
    void optimize();
    // The read-write connections open, linked through these (see optimizeOpenConnections).
    void listAsOpen();
    void unlistAsOpen();

    static constexpr size_t kMaxCachedStatements = 256;

    sqlite3* db_;
    bool readOnly_;
    int readsWithoutMap_ = 0;
    bool mapLetGo_ = false;
    std::unordered_map<std::string, std::shared_ptr<SQLiteStatement>> cache_;
    SQLiteConnection* previousOpen_ = nullptr;
    SQLiteConnection* nextOpen_ = nullptr;
};

}  // namespace platform
