/*
 * Keeps read-write connections that were opened early in a map by path, each with the device and
 * inode its file had then. open fills the map, take moves a connection out to its caller, and
 * closeAll empties what is left. One mutex guards the map; it is not held while a file is opened,
 * because SQLiteConnection::open calls take, which locks it too.
 */
#include "platform/coredata/SQLiteConnectionsOpenedAhead.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <utility>

#include "platform/coredata/SQLiteConnection.h"

namespace platform {

namespace {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

struct Held {
    FileIdentity identity;
    std::unique_ptr<SQLiteConnection> connection;
};

std::mutex& heldMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::filesystem::path, Held>& held() {
    static std::map<std::filesystem::path, Held> connections;
    return connections;
}

// Reads the schema, as the first access of a store does (a journal left by a
// crash is played back here); false for a file SQLite cannot read.
bool readsSchema(SQLiteConnection& connection) {
    auto statement = connection.statement("SELECT count(*) FROM sqlite_master", nullptr);
    if (!statement) return false;
    SQLiteStatement::Use use(statement);
    return sqlite3_step(use.get()) == SQLITE_ROW;
}

}  // namespace

void SQLiteConnectionsOpenedAhead::open(const std::vector<std::filesystem::path>& paths) {
    for (const auto& path : paths) {
        const auto before = identityOf(path);
        if (!before) continue;
        // The last argument keeps a file removed since the check from being created. A path
        // already held comes back here through take, so a path listed twice still ends with one
        // connection.
        auto connection = SQLiteConnection::open(path, false, nullptr, false);
        if (!connection || !readsSchema(*connection) || identityOf(path) != before) continue;
        std::lock_guard lock(heldMutex());
        held()[path] = Held{*before, std::move(connection)};
    }
}

std::unique_ptr<SQLiteConnection> SQLiteConnectionsOpenedAhead::take(const std::filesystem::path& path) {
    Held taken;
    {
        std::lock_guard lock(heldMutex());
        auto it = held().find(path);
        if (it == held().end()) return nullptr;
        taken = std::move(it->second);
        held().erase(it);
    }
    // A path that no longer names a regular file gives nullopt, which equals no identity. The
    // stale connection then closes with taken, after the lock is released.
    if (identityOf(path) != taken.identity) return nullptr;
    return std::move(taken.connection);
}

void SQLiteConnectionsOpenedAhead::closeAll() {
    // Declared outside the locked block so that the connections close after the mutex is released.
    std::map<std::filesystem::path, Held> closing;
    {
        std::lock_guard lock(heldMutex());
        closing.swap(held());
    }
}

}  // namespace platform
