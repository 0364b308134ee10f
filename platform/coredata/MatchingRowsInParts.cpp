#include "platform/coredata/MatchingRowsInParts.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/NSAttributeDescription.h"
#include "platform/coredata/NSEntityDescription.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"
#include "platform/coredata/NSRelationshipDescription.h"
#include "platform/coredata/SQLiteConnection.h"
#include "platform/coredata/SQLiteSchema.h"
#include "platform/coredata/SQLiteStore.h"
#include "platform/coredata/SQLiteValue.h"

namespace platform {

namespace {

// One part's keys, from `from` up to (not including) `to`, and how its read went.
struct Part {
    int64_t from = 0;
    int64_t to = 0;
    bool read = false;
    Error error;
};

}  // namespace

MatchingRowsInParts::MatchingRowsInParts(NSManagedObjectContext& context) : context_(context) {}

bool MatchingRowsInParts::visit(const NSEntityDescription& entity, const NSAttributeDescription& attribute,
                                const std::vector<Value>& values, const std::vector<size_t>& columns,
                                const NSRelationshipDescription* relationship, size_t parts, const Visitor& visitor,
                                Error* error) {
    SQLiteStore* store = context_.coordinator_->store();
    if (!store) return false;
    if (values.empty()) return true;
    SQLiteConnection& own = store->connection();
    const std::string& table = store->layout(entity.index()).table;
    const auto queryError = [&](SQLiteConnection& c) {
        return c.lastError(NSPersistentStoreOperationError, "fetch " + entity.name());
    };
    // The keys the table holds, cut into ranges of about equal width.
    int64_t lowest = 0, highest = -1;
    {
        auto bounds = own.statement("SELECT MIN(Z_PK), MAX(Z_PK) FROM " + table, error);
        if (!bounds) return false;
        SQLiteStatement::Use use(bounds);
        if (sqlite3_step(use.get()) != SQLITE_ROW) return fail(error, queryError(own));
        if (sqlite3_column_type(use.get(), 0) == SQLITE_NULL) return true;  // no rows
        lowest = sqlite3_column_int64(use.get(), 0);
        highest = sqlite3_column_int64(use.get(), 1);
    }
    const std::optional<int64_t> before = own.headerVersion();
    if (!before)
        return fail(error,
                    coreDataError(NSPersistentStoreOperationError, "fetch " + entity.name() + ": the store cannot tell its commits"));
    const int64_t span = highest - lowest + 1;
    const auto most = static_cast<int64_t>(std::max<size_t>(parts, 1));
    const auto count = static_cast<size_t>(std::clamp<int64_t>(span, 1, most));
    std::vector<Part> cut(count);
    for (size_t i = 0; i < count; ++i) {
        cut[i].from = lowest + span * static_cast<int64_t>(i) / static_cast<int64_t>(count);
        cut[i].to = lowest + span * static_cast<int64_t>(i + 1) / static_cast<int64_t>(count);
    }

    std::string sql = "SELECT t0.Z_PK";
    sql += relationship ? ", t0." + SQLiteSchema::quote(relationship->name()) : std::string(", 0");
    for (size_t index : columns) sql += ", t0." + SQLiteSchema::quote(entity.attributes()[index].name());
    sql += " FROM " + table + " t0 WHERE t0." + SQLiteSchema::quote(attribute.name()) + " IN (";
    for (size_t i = 0; i < values.size(); ++i) sql += i ? ",?" : "?";
    sql += ") AND t0.Z_PK >= ? AND t0.Z_PK < ? ORDER BY t0.Z_PK";

    const auto readPart = [&](size_t index, SQLiteConnection& c) {
        Part& part = cut[index];
        auto statement = c.statement(sql, &part.error);
        if (!statement) return false;
        SQLiteStatement::Use use(statement);
        sqlite3_stmt* st = use.get();
        int at = 1;
        for (const Value& value : values)
            if (SQLiteValue::bind(st, at++, value) != SQLITE_OK) return fail(&part.error, queryError(c));
        if (sqlite3_bind_int64(st, at++, part.from) != SQLITE_OK || sqlite3_bind_int64(st, at, part.to) != SQLITE_OK)
            return fail(&part.error, queryError(c));
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const StoredRow row(st, 2);
            visitor(index, {sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), row});
        }
        if (rc != SQLITE_DONE) return fail(&part.error, queryError(c));
        return part.read = true;
    };
    // The other parts each on a connection of their own, opened on their
    // thread; every thread is waited for, however this function is left.
    std::vector<std::thread> threads;
    struct JoinAll {
        std::vector<std::thread>& threads;
        ~JoinAll() {
            for (auto& thread : threads)
                if (thread.joinable()) thread.join();
        }
    } joinAll{threads};
    const std::filesystem::path path = store->path();
    for (size_t i = 1; i < count; ++i) {
        try {
            threads.emplace_back([&, i] {
                auto connection = SQLiteConnection::open(path, true, &cut[i].error, false);
                if (connection) readPart(i, *connection);
            });
        } catch (const std::system_error&) {
            cut[i].error =
                coreDataError(NSPersistentStoreOperationError, "fetch " + entity.name() + ": no thread for a part");
        }
    }
    {
        const SQLiteConnection::ReadWithoutMap once(own);
        readPart(0, own);
    }
    for (auto& thread : threads) thread.join();
    for (const Part& part : cut)
        if (!part.read) return fail(error, part.error);
    if (own.headerVersion() != before)
        return fail(error,
                    coreDataError(NSPersistentStoreOperationError, "fetch " + entity.name() + ": the store changed meanwhile"));
    return true;
}

}  // namespace platform
