#include "platform/coredata/SQLiteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>

#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"
#include "platform/coredata/SQLiteFileHeader.h"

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

Error damagedStoreError(const std::filesystem::path& path, const std::string& why) {
    Value info;
    info.set(NSLocalizedDescriptionKey, path.string() + ": the database is damaged (" + why + ")");
    info.set("NSFilePath", path.string());
    return Error(NSCocoaErrorDomain, NSFileReadCorruptFileError, std::move(info));
}

// Why an existing database file that SQLite opened is not whole: no schema at
// all (an empty file: `schemaRows` 0), or fewer bytes than its header
// announces (a cut).
std::optional<std::string> damageOfExistingFile(int64_t schemaRows, const std::filesystem::path& path) {
    if (schemaRows == 0) return "no tables";
    std::ifstream file(path, std::ios::binary);
    unsigned char header[100] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return "the header is cut";
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return ec.message();
    uint64_t pageSize = sqliteHeaderNumber(header + 16, 2);
    if (pageSize == 1) pageSize = 65536;
    // The page count of the header holds only while its change counter
    // matches the one it was written with (every writer since 2010).
    const uint32_t pages = sqliteHeaderNumber(header + 28, 4);
    if (pages && sqliteHeaderNumber(header + 24, 4) == sqliteHeaderNumber(header + 92, 4) && size < pageSize * pages)
        return "the file is shorter than its pages";
    return std::nullopt;
}

// The number of rows of the schema table: the first read of the file.
bool countSchemaRows(SQLiteConnection& c, const std::filesystem::path& path, int64_t& rows, Error* error) {
    auto st = c.statement("SELECT count(*) FROM sqlite_master", nullptr);
    if (!st) return fail(error, c.lastError(NSPersistentStoreOpenError, "open " + path.string()));
    SQLiteStatement::Use use(st);
    if (sqlite3_step(use.get()) != SQLITE_ROW)
        return fail(error, c.lastError(NSPersistentStoreOpenError, "open " + path.string()));
    rows = sqlite3_column_int64(use.get(), 0);
    return true;
}

// The highest primary key of each entity's table, in the model's order, read
// by one statement.
bool readHighestKeys(SQLiteConnection& c, const NSManagedObjectModel& model, std::vector<int64_t>& keys,
                     Error* error) {
    if (model.entities().empty()) return true;
    std::string sql;
    for (const auto& entity : model.entities())
        sql += (sql.empty() ? "SELECT " : ", ") + ("(SELECT max(Z_PK) FROM " + SQLiteSchema::tableName(*entity) + ")");
    auto st = c.statement(sql, error);
    if (!st) return false;
    SQLiteStatement::Use use(st);
    if (sqlite3_step(use.get()) != SQLITE_ROW) return fail(error, c.lastError(NSPersistentStoreOpenError, "read keys"));
    for (int i = 0; i < static_cast<int>(model.entities().size()); ++i)
        keys.push_back(sqlite3_column_int64(use.get(), i));
    return true;
}

}  // namespace

std::unique_ptr<SQLiteStore> SQLiteStore::open(const std::filesystem::path& path,
                                               std::shared_ptr<const NSManagedObjectModel> modelPointer,
                                               const Value& options, Error* error) {
    const NSManagedObjectModel& model = *modelPointer;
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

    const bool existingOnly = options[NSPersistentStoreExistingFileOnlyOption].boolOr(false);
    std::unique_ptr<SQLiteStore> store(new SQLiteStore());
    store->path_ = path;
    store->connection_ = SQLiteConnection::open(path, readOnly, error, !existingOnly);
    if (!store->connection_) return nullptr;
    SQLiteConnection& c = *store->connection_;
    sqlite3_busy_timeout(c.handle(), static_cast<int>(std::clamp(timeout, 0.0, 3600.0) * 1000));

    // Reading the schema is the first access to the file: a file that is not
    // a database fails here (and a journal left by a crash is played back).
    int64_t schemaRows = 0;
    Error readError;
    if (!countSchemaRows(c, path, schemaRows, &readError)) {
        const long code = readError.userInfo[NSSQLiteErrorDomain].integerOr(0) & 0xff;
        const bool damaged = existingOnly && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT);
        fail(error, damaged ? damagedStoreError(path, readError.localizedDescription()) : readError);
        return nullptr;
    }
    // Nothing below may write to an existing file that is not whole: an empty
    // file would silently become a new, empty store.
    if (existingOnly) {
        if (auto damage = damageOfExistingFile(schemaRows, path)) {
            fail(error, damagedStoreError(path, *damage));
            return nullptr;
        }
    }
    if (!readOnly && !c.execute("PRAGMA journal_mode = " + journal, NSPersistentStoreOpenError, "journal mode", error))
        return nullptr;
    if (!synchronous.empty() &&
        !c.execute("PRAGMA synchronous = " + synchronous, NSPersistentStoreOpenError, "synchronous", error))
        return nullptr;
    if (!c.execute("PRAGMA foreign_keys = ON", NSPersistentStoreOpenError, "foreign keys", error)) return nullptr;

    // A store already made for the model is read in one transaction: its
    // schema, then its highest keys. Any other is brought to the model first.
    SQLiteSchema::Changes changes;
    bool current = false;
    {
        SQLiteConnection::ReadTransaction read(c);
        if (!SQLiteSchema::changesFor(c, model, changes, error)) return nullptr;
        current = SQLiteSchema::isNothingToApply(c, changes);
        if (current && !readHighestKeys(c, model, store->maxKeys_, error)) return nullptr;
    }
    if (!current && (!SQLiteSchema::apply(c, changes, migrate, error) ||
                     !readHighestKeys(c, model, store->maxKeys_, error)))
        return nullptr;
    store->layouts_ = std::make_unique<LazyLayout[]>(model.entities().size());
    store->model_ = std::move(modelPointer);
    return store;
}

const SQLiteSchema::EntityLayout& SQLiteStore::layout(size_t entityIndex) const {
    LazyLayout& slot = layouts_[entityIndex];
    std::call_once(slot.made, [&] { slot.layout = SQLiteSchema::layout(*model_->entities().at(entityIndex)); });
    return slot.layout;
}

}  // namespace platform
