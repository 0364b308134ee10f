#include "platform/coredata/SQLiteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"

namespace platform {

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// PRAGMA values cannot be bound, so only known words are ever put in the SQL.
bool pragmaValue(const Value& pragmas, const char* key, std::initializer_list<const char*> allowed, std::string& out,
                 Error* error) {
    const Value& v = pragmas[key];
    if (v.isNull()) return true;
    const std::string* text = v.string();
    if (text) {
        std::string word = upper(*text);
        for (const char* a : allowed) {
            if (word == a) {
                out = word;
                return true;
            }
        }
    }
    return fail(error, coreDataError(NSPersistentStoreOpenError, std::string("Unsupported value for ") + key));
}

}  // namespace

std::unique_ptr<SQLiteStore> SQLiteStore::open(const std::filesystem::path& path, const NSManagedObjectModel& model,
                                               const Value& options, Error* error) {
    const bool readOnly = options[NSReadOnlyPersistentStoreOption].boolOr(false);
    const double timeout = options[NSPersistentStoreTimeoutOption].realOr(5.0);
    const bool migrate = options[NSMigratePersistentStoresAutomaticallyOption].boolOr(false) &&
                         options[NSInferMappingModelAutomaticallyOption].boolOr(false);
    std::string journal = "DELETE", synchronous;
    const Value& pragmas = options[NSSQLitePragmasOption];
    if (!pragmaValue(pragmas, "journal_mode", {"DELETE", "TRUNCATE", "PERSIST", "MEMORY", "WAL", "OFF"}, journal,
                     error) ||
        !pragmaValue(pragmas, "synchronous", {"OFF", "NORMAL", "FULL", "EXTRA"}, synchronous, error))
        return nullptr;

    std::unique_ptr<SQLiteStore> store(new SQLiteStore());
    store->path_ = path;
    store->connection_ = SQLiteConnection::open(path, readOnly, error);
    if (!store->connection_) return nullptr;
    SQLiteConnection& c = *store->connection_;
    sqlite3_busy_timeout(c.handle(), static_cast<int>(std::clamp(timeout, 0.0, 3600.0) * 1000));

    // Reading the schema is the first access to the file: a file that is not
    // a database fails here.
    if (!c.execute("SELECT count(*) FROM sqlite_master", NSPersistentStoreOpenError, "open " + path.string(), error))
        return nullptr;
    if (!readOnly && !c.execute("PRAGMA journal_mode = " + journal, NSPersistentStoreOpenError, "journal mode", error))
        return nullptr;
    if (!synchronous.empty() &&
        !c.execute("PRAGMA synchronous = " + synchronous, NSPersistentStoreOpenError, "synchronous", error))
        return nullptr;
    if (!c.execute("PRAGMA foreign_keys = ON", NSPersistentStoreOpenError, "foreign keys", error)) return nullptr;

    if (!SQLiteSchema::prepare(c, model, migrate, error)) return nullptr;

    for (const auto& entity : model.entities()) {
        store->layouts_.push_back(SQLiteSchema::layout(*entity));
        auto st = c.statement("SELECT max(Z_PK) FROM " + SQLiteSchema::tableName(*entity), error);
        if (!st) return nullptr;
        SQLiteStatement::Use use(st);
        int rc = sqlite3_step(use.get());
        if (rc != SQLITE_ROW) {
            fail(error, c.lastError(NSPersistentStoreOpenError, "read keys"));
            return nullptr;
        }
        store->maxKeys_.push_back(sqlite3_column_int64(use.get(), 0));
    }
    return store;
}

}  // namespace platform
