/*
 * Reads the rows whose attribute equals one of some values on several threads at once, each
 * walking its own range of primary keys. Construction notes the store's header version, cuts the
 * table's keys into ranges and starts a thread per range, so the visitor may be running before the
 * constructor returns. Each thread opens its own connection and writes only to its own part. The
 * caller then asks for the outcome with finish(), which waits for the threads and looks at the
 * header version again. What the visitor collected counts only if that returns true.
 */
#include "platform/coredata/MatchingRowsInParts.h"

#include <sqlite3.h>

#include <algorithm>
#include <system_error>
#include <utility>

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

// The one value of a query without parameters into `value` (none for NULL);
// false when the query failed.
bool singleInteger(SQLiteConnection& connection, const std::string& sql, std::optional<int64_t>& value) {
    // MIN or MAX over an empty table still yields one row, holding NULL, so an empty table gives
    // true with no value and a missing row means failure.
    auto statement = connection.statement(sql, nullptr);
    if (!statement) return false;
    SQLiteStatement::Use use(statement);
    if (sqlite3_step(use.get()) != SQLITE_ROW) return false;
    if (sqlite3_column_type(use.get(), 0) != SQLITE_NULL) value = sqlite3_column_int64(use.get(), 0);
    return true;
}

}  // namespace

MatchingRowsInParts::MatchingRowsInParts(NSManagedObjectContext& context, const NSEntityDescription& entity,
                                         const NSAttributeDescription& attribute, std::vector<Value> values,
                                         const std::vector<size_t>& columns,
                                         const NSRelationshipDescription* relationship, size_t parts, Visitor visitor)
    : entityName_(entity.name()), values_(std::move(values)), visitor_(std::move(visitor)) {
    const auto startFailed = [this](const std::string& why) {
        startError_ = coreDataError(NSPersistentStoreOperationError, "fetch " + entityName_ + ": " + why);
    };
    SQLiteStore* store = context.coordinator_->store();
    if (!store) {
        startFailed("no store");
        return;
    }
    own_ = &store->connection();
    path_ = store->path();
    // Taken before the key bounds are read, so a commit that lands between the bounds and the
    // parts' reads also shows up in finish().
    before_ = own_->headerVersion();
    if (!before_) {
        startFailed("the store cannot tell its commits");
        return;
    }
    // With no values nothing can match: no part or thread is made, and finish() has only the
    // header version left to check.
    if (values_.empty()) return;
    const std::string& table = store->layout(entity.index()).table;
    // The keys the table holds (each bound read on its own: one of them is
    // a step into the table's tree, both at once a pass over every row), cut
    // into ranges of about equal width.
    std::optional<int64_t> lowest, highest;
    if (!singleInteger(*own_, "SELECT MIN(Z_PK) FROM " + table, lowest) ||
        !singleInteger(*own_, "SELECT MAX(Z_PK) FROM " + table, highest)) {
        startError_ = own_->lastError(NSPersistentStoreOperationError, "fetch " + entityName_);
        return;
    }
    if (!lowest || !highest) return;  // no rows
    // Worked out wide: keys anywhere in their range (a damaged file's) cut without overflow.
    const __int128 span = static_cast<__int128>(*highest) - *lowest + 1;
    // Never more parts than key values in the span, so no range is empty, and at least one even
    // when `parts` is 0. Keys 1 to 10 in 4 parts start at 1, 3, 6 and 8, giving 1-2, 3-5, 6-7 and
    // 8-10.
    const size_t count = static_cast<size_t>(std::min<__int128>(span, std::max<size_t>(parts, 1)));
    const auto firstOf = [&](size_t i) {
        return static_cast<int64_t>(*lowest + span * static_cast<__int128>(i) / static_cast<__int128>(count));
    };
    // Sized once, before a thread starts: readPart holds a reference into this vector while it
    // runs.
    parts_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        parts_[i].from = firstOf(i);
        parts_[i].last = i + 1 < count ? firstOf(i + 1) - 1 : *highest;
    }
    sql_ = "SELECT t0.Z_PK";
    // The constant 0 keeps the asked columns starting at result column 2 with or without a
    // relationship. A NULL foreign key also reads as 0.
    sql_ += relationship ? ", t0." + SQLiteSchema::quote(relationship->name()) : std::string(", 0");
    for (size_t index : columns) sql_ += ", t0." + SQLiteSchema::quote(entity.attributes()[index].name());
    sql_ += " FROM " + table + " t0 WHERE t0." + SQLiteSchema::quote(attribute.name()) + " IN (";
    for (size_t i = 0; i < values_.size(); ++i) sql_ += i ? ",?" : "?";
    sql_ += ") AND t0.Z_PK >= ? AND t0.Z_PK <= ? ORDER BY t0.Z_PK";
    for (size_t i = 0; i < count; ++i) {
        try {
            threads_.emplace_back([this, i] { readPart(i); });
        } catch (const std::system_error&) {
            // The part stays unread, so finish() fails with this error, while the threads already
            // started run on.
            parts_[i].error =
                coreDataError(NSPersistentStoreOperationError, "fetch " + entityName_ + ": no thread for a part");
        }
    }
}

MatchingRowsInParts::~MatchingRowsInParts() { joinAll(); }

void MatchingRowsInParts::joinAll() {
    // The joinable test lets the destructor repeat this after finish().
    for (auto& thread : threads_)
        if (thread.joinable()) thread.join();
}

void MatchingRowsInParts::readPart(size_t index) {
    // Every early return leaves `read` false, which is how finish() knows that the part failed.
    Part& part = parts_[index];
    auto connection = SQLiteConnection::open(path_, true, &part.error, false);
    if (!connection) return;
    // One pass in storage order: the pages are read, not mapped.
    const SQLiteConnection::ReadWithoutMap once(*connection);
    const auto queryError = [&] {
        part.error = connection->lastError(NSPersistentStoreOperationError, "fetch " + entityName_);
    };
    auto statement = connection->statement(sql_, &part.error);
    if (!statement) return;
    SQLiteStatement::Use use(statement);
    sqlite3_stmt* st = use.get();
    // Parameters follow the SQL's order: with three values they take 1 to 3, the range's first key
    // 4 and its last key 5.
    int at = 1;
    for (const Value& value : values_)
        if (SQLiteValue::bind(st, at++, value) != SQLITE_OK) return queryError();
    if (sqlite3_bind_int64(st, at++, part.from) != SQLITE_OK || sqlite3_bind_int64(st, at, part.last) != SQLITE_OK)
        return queryError();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const StoredRow row(st, 2);
        // Called from several threads at once, so the visitor must keep parts apart by `index`.
        // Keys ascend within a part and from one part to the next, so joining the results by index
        // gives primary-key order.
        visitor_(index, {sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), row});
    }
    if (rc != SQLITE_DONE) return queryError();
    part.read = true;
}

bool MatchingRowsInParts::finish(Error* error) {
    joinAll();
    // Checked before `own_` is used, which the constructor does not set when there is no store.
    if (startError_) return fail(error, *startError_);
    for (const Part& part : parts_)
        if (!part.read) return fail(error, part.error);
    // The parts read through separate connections and may have begun at different moments, so a
    // commit could leave them seeing different states. Any change of version fails the whole read,
    // as does a version that can no longer be read.
    if (own_->headerVersion() != before_)
        return fail(error,
                    coreDataError(NSPersistentStoreOperationError, "fetch " + entityName_ + ": the store changed meanwhile"));
    return true;
}

}  // namespace platform
