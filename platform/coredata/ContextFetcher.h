#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/coredata/FetchSQLBuilder.h"
#include "platform/coredata/NSFetchRequest.h"
#include "platform/foundation/Error.h"

struct sqlite3_stmt;

namespace platform {

class NSAttributeDescription;
class NSManagedObject;
class NSManagedObjectContext;
class SQLiteStore;
class SharedTexts;
struct FaultBatch;
struct PartialBatch;

// Reads rows for one context: fetch requests (merged with the context's
// unsaved changes), counts, single rows by key and the rows behind a
// relationship. A row already registered in the context answers its
// existing object; a new row becomes a new clean object.
class ContextFetcher {
public:
    explicit ContextFetcher(NSManagedObjectContext& context);

    std::optional<std::vector<std::shared_ptr<NSManagedObject>>> fetch(const NSFetchRequest& request, Error* error);
    std::optional<size_t> count(const NSFetchRequest& request, Error* error);

    // The row of `entity` with primary key `key`; nullptr when there is none.
    std::shared_ptr<NSManagedObject> loadByKey(const NSEntityDescription& entity, int64_t key);
    // The stored rows of `entity` whose to-one relationship `r` holds `key`.
    std::vector<std::shared_ptr<NSManagedObject>> loadReferencing(const NSEntityDescription& entity,
                                                                  const NSRelationshipDescription& r, int64_t key);
    // For many keys at once: the stored rows of `entity` whose to-one
    // relationship `r` holds one of `keys`, each with the key its row holds;
    // the rows of one key come in primary-key order. A few queries whatever
    // the number of keys.
    // With `attribute`, only the rows whose attribute of that name equals one
    // of `values` (compared as SQLite compares them: texts byte for byte).
    // `complete`, when given, tells whether every query succeeded (a failure
    // is logged and the rows read before it answered).
    std::vector<std::pair<int64_t, std::shared_ptr<NSManagedObject>>> loadReferencingMany(
        const NSEntityDescription& entity, const NSRelationshipDescription& r, const std::vector<int64_t>& keys,
        const NSAttributeDescription* attribute = nullptr, const std::vector<Value>& values = {},
        bool* complete = nullptr);
    // The rows loadReferencingMany reads, without making objects: `onRow`
    // gets each row's owner and the statement positioned on the row, whose
    // first columns are `columns` (an SQL list of t0's columns). False when a
    // query failed (logged); rows visited before stay visited.
    bool visitReferencingMany(const NSEntityDescription& entity, const NSRelationshipDescription& r,
                              const std::vector<int64_t>& keys, const NSAttributeDescription* attribute,
                              const std::vector<Value>& values, const std::string& columns,
                              const std::function<void(int64_t, sqlite3_stmt*)>& onRow);
    // Every stored row of `entity` in storage order, without making objects:
    // `onRow` gets the statement on each row, whose first columns are
    // `columns` (an SQL list of t0's columns). Unsaved changes are not
    // looked at. False and an error when the query failed.
    bool visitStoredRows(const NSEntityDescription& entity, const std::string& columns,
                         const std::function<void(sqlite3_stmt*)>& onRow, Error* error);
    // Fills the faults of `batch` still registered in the context (one query
    // per 512 keys); a batch is filled once. Rows gone from the store leave
    // their faults unfilled (logged).
    void fillFaults(const NSEntityDescription& entity, FaultBatch& batch);
    // Reads the rest of the rows of the objects of `batch` still waiting for
    // it (one query); a batch is filled once. Rows gone from the store leave
    // the rest of their objects without values (logged).
    void fillRest(const NSEntityDescription& entity, PartialBatch& batch);
    // The stored members of the link-table relationship `r` of `source`.
    std::vector<std::shared_ptr<NSManagedObject>> loadLinked(const NSEntityDescription& source,
                                                             const NSRelationshipDescription& r, int64_t key);

    // The value a sort key (or key path) gives for an object: attribute
    // value, or the destination's primary key for a to-one relationship.
    static Value sortValue(const NSManagedObject& object, const std::vector<std::string>& keyPath);

private:
    // Reads the rows of `entity` with primary keys `keys` (a few cached
    // queries whatever their number), `onRow` getting the statement on each,
    // whose columns are `columns`. Failures are logged, naming `what` was read.
    void visitRowsWithKeys(const NSEntityDescription& entity, const std::string& columns,
                           const std::vector<int64_t>& keys, const char* what,
                           const std::function<void(sqlite3_stmt*)>& onRow);
    // Runs a query, `onRow` getting the statement on each row.
    bool runRows(const NSEntityDescription& entity, const std::string& sql, const std::vector<Value>& params,
                 const std::function<void(sqlite3_stmt*)>& onRow, Error* error);
    bool runObjects(const NSEntityDescription& entity, const std::string& sql, const std::vector<Value>& params,
                    std::vector<std::shared_ptr<NSManagedObject>>& out, Error* error);
    std::shared_ptr<NSManagedObject> materialize(const NSEntityDescription& entity, sqlite3_stmt* statement);
    // Gives an object the row the statement stands on (its key first).
    void setRow(NSManagedObject& object, const NSEntityDescription& entity, sqlite3_stmt* statement);
    // Rows of some attributes only (`held` by attribute index, read from
    // the columns `columnOf`; the foreign keys follow them): registered objects as they are,
    // others holding those attributes, in batches that read their rest together.
    bool runPartial(const NSEntityDescription& entity, const std::string& sql, const std::vector<Value>& params,
                    const std::shared_ptr<const std::vector<bool>>& held, const std::vector<int>& columnOf,
                    std::vector<std::shared_ptr<NSManagedObject>>& out, Error* error);
    // The attributes a partial fetch reads first: those it names and its
    // plain sort keys; nullptr when it reads them all anyway.
    std::shared_ptr<const std::vector<bool>> partialAttributes(const NSEntityDescription& entity,
                                                               const NSFetchRequest& request) const;
    // The select list of a row with only the attributes `read` of, then
    // with `toOne`, the foreign keys; `columnOf` gets the column of each
    // attribute in it (-1 for those not read).
    std::string columnsReading(const NSEntityDescription& entity, const std::vector<bool>& read, bool toOne,
                               std::vector<int>& columnOf) const;
    // Keys only: registered objects as they are, others as faults in batches
    // of `batchSize` (0: one batch).
    bool runFaults(const NSEntityDescription& entity, const std::string& sql, const std::vector<Value>& params,
                   size_t batchSize, std::vector<std::shared_ptr<NSManagedObject>>& out, Error* error);
    // A new clean object of `entity` with key `key`, registered, without values yet.
    std::shared_ptr<NSManagedObject> makeStored(const NSEntityDescription& entity, int64_t key);
    std::shared_ptr<NSManagedObject> makeFault(const NSEntityDescription& entity, int64_t key,
                                               const std::shared_ptr<FaultBatch>& batch);
    // Whether an entity that the key path goes through (before its last
    // key) has unsaved changes in the context.
    bool changesAlong(const NSEntityDescription& entity, const std::string& keyPath) const;
    // Sorts the objects; with a limit, only the first `limit` are kept.
    void sortInMemory(std::vector<std::shared_ptr<NSManagedObject>>& objects,
                      const std::vector<NSSortDescriptor>& sorts, size_t limit = 0) const;

    NSManagedObjectContext& context_;
    SQLiteStore* store_;
    // The texts repeated among the rows this fetcher reads, made at the first row.
    std::shared_ptr<SharedTexts> texts_;
};

}  // namespace platform
