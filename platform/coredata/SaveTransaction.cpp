/*
 * Writes a context's pending changes to its SQLite store as one all-or-nothing save. `run`
 * validates the objects in memory, opens a transaction, has `write` send the rows, calls the
 * caller's hook and commits; the context hears of the save only after the commit. `write` goes
 * over the model twice, first for inserts, updates and link rows, then for deletions. The
 * context's records list the candidates per entity, but an object's current state decides whether
 * it is written, so a listed object in another state is passed over.
 */
#include "platform/coredata/SaveTransaction.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "platform/coredata/ChangedColumnStatements.h"
#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/ManagedObjectAccess.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/SQLiteStore.h"
#include "platform/coredata/SQLiteValue.h"

namespace platform {

namespace {

using State = ManagedObjectAccess::State;

// The write page cache for the life of one save; reads keep the small one.
class WriteCache {
public:
    explicit WriteCache(SQLiteConnection& connection) : connection_(connection) {
        connection_.setPageCacheKiB(SQLiteConnection::kWriteCacheKiB);
    }
    // Runs on every way out of `run` once the cache has been raised, so a failed save does not
    // leave the write size in force.
    ~WriteCache() { connection_.setPageCacheKiB(SQLiteConnection::kReadCacheKiB); }
    WriteCache(const WriteCache&) = delete;
    WriteCache& operator=(const WriteCache&) = delete;

private:
    SQLiteConnection& connection_;
};

// Tells whether the object is to have a row once the save is done; `validate` uses it to refuse
// deletions and `write` to choose link members.
bool isLive(const NSManagedObject& o) {
    State s = ManagedObjectAccess::state(o);
    return s == State::Clean || s == State::Inserted || s == State::Updated;
}

// Binds the object's attribute values and foreign keys from parameter `first` on.
int bindRow(sqlite3_stmt* st, int first, NSManagedObject& o, const SQLiteSchema::EntityLayout& layout) {
    // The order must match the layout's columns. An insert passes 2 because the key is parameter
    // 1: two attributes then take 2 and 3, and the first foreign key takes 4.
    int index = first;
    for (const Value& v : ManagedObjectAccess::values(o)) {
        // Texts and data are bound without a copy, so the object's values must stay untouched
        // until the caller has stepped the statement.
        int rc = SQLiteValue::bind(st, index++, v);
        if (rc != SQLITE_OK) return rc;
    }
    const auto slots = ManagedObjectAccess::slots(o);
    for (size_t r : layout.toOne) {
        int64_t key = slots[r].toOne;
        // Key 0 means no destination and must be stored as NULL; a stored 0 would count as a
        // reference to a row with that key.
        int rc = key ? sqlite3_bind_int64(st, index, key) : sqlite3_bind_null(st, index);
        if (rc != SQLITE_OK) return rc;
        ++index;
    }
    return SQLITE_OK;
}

// Which of the row's columns (attributes, then foreign keys) differ from the
// saved state; every one when the object keeps no saved values to compare.
std::vector<bool> changedColumns(NSManagedObject& o, const SQLiteSchema::EntityLayout& layout) {
    const auto& values = ManagedObjectAccess::values(o);
    const auto slots = ManagedObjectAccess::slots(o);
    const auto& snapshot = ManagedObjectAccess::snapshot(o);
    // Starting from true makes the early return below mean "write every column". Attribute i sits
    // at i and foreign key k behind the attributes: with 3 attributes, the second foreign key is
    // entry 4.
    std::vector<bool> changed(values.size() + layout.toOne.size(), true);
    if (!snapshot || ManagedObjectAccess::isCompact(o) || snapshot->values.size() != values.size() ||
        snapshot->toOne.size() != slots.size())
        return changed;
    for (size_t i = 0; i < values.size(); ++i) changed[i] = !(values[i] == snapshot->values[i]);
    for (size_t k = 0; k < layout.toOne.size(); ++k) {
        const size_t r = layout.toOne[k];
        changed[values.size() + k] = slots[r].toOne != snapshot->toOne[r];
    }
    return changed;
}

// Binds the changed columns from parameter 1 on; `next` is left at the
// parameter after them (the row's key).
int bindChanged(sqlite3_stmt* st, NSManagedObject& o, const SQLiteSchema::EntityLayout& layout,
                const std::vector<bool>& changed, int& next) {
    // Unchanged columns use up no parameter. For changed = {true, false, true}, entry 0 goes to
    // parameter 1, entry 2 to parameter 2, and `next` ends at 3 for the key. The statement must
    // list its columns in this same order.
    next = 1;
    const auto& values = ManagedObjectAccess::values(o);
    for (size_t i = 0; i < values.size(); ++i) {
        if (!changed[i]) continue;
        int rc = SQLiteValue::bind(st, next++, values[i]);
        if (rc != SQLITE_OK) return rc;
    }
    const auto slots = ManagedObjectAccess::slots(o);
    for (size_t k = 0; k < layout.toOne.size(); ++k) {
        if (!changed[values.size() + k]) continue;
        int64_t key = slots[layout.toOne[k]].toOne;
        int rc = key ? sqlite3_bind_int64(st, next, key) : sqlite3_bind_null(st, next);
        if (rc != SQLITE_OK) return rc;
        ++next;
    }
    return SQLITE_OK;
}

}  // namespace

SaveTransaction::SaveTransaction(NSManagedObjectContext& context) : context_(context) {}

// Works on the objects before any transaction is open, so a refusal needs no rollback.
bool SaveTransaction::validate(Error* error) {
    const auto& model = *context_.coordinator_->managedObjectModel();
    for (const auto& entityPtr : model.entities()) {
        const NSEntityDescription& entity = *entityPtr;
        for (NSManagedObject* o : context_.liveChanged(entity.index())) {
            for (size_t i = 0; i < entity.attributes().size(); ++i) {
                const auto& a = entity.attributes()[i];
                // The columns are declared without NOT NULL, so SQLite would accept the missing
                // value.
                if (!a.isOptional() && ManagedObjectAccess::value(*o, i).isNull())
                    return fail(error, coreDataError(NSValidationMissingMandatoryPropertyError,
                                                     entity.name() + "." + a.name() + " is a required value"));
            }
            for (const auto& r : entity.relationships())
                if (!r.isToMany() && !r.isOptional() && ManagedObjectAccess::toOneKey(*o, r.index()) == 0)
                    return fail(error, coreDataError(NSValidationMissingMandatoryPropertyError,
                                                     entity.name() + "." + r.name() + " is a required value"));
        }
        const auto& records = context_.records_[entity.index()];
        for (const auto& o : records.deleted) {
            if (ManagedObjectAccess::state(*o) != State::Deleted) continue;
            for (const auto& r : entity.relationships()) {
                if (r.deleteRule() != NSDeleteRule::Deny) continue;
                // Only an object that outlives the save blocks the deletion. Deleting a folder
                // together with all its notes passes a Deny rule on the notes, while one note left
                // live refuses it.
                bool blocked = false;
                if (r.isToMany()) {
                    for (const auto& m : context_.members(*o, r)) blocked = blocked || isLive(*m);
                } else {
                    auto target = context_.resolveToOne(*o, r);
                    blocked = target && isLive(*target);
                }
                if (blocked)
                    return fail(error, coreDataError(NSValidationRelationshipDeniedDeleteError,
                                                     "Deleting " + entity.name() + " is denied by " + r.name()));
            }
        }
    }
    return true;
}

// Needs the transaction that `run` opened. It returns at the first failure with earlier rows
// already written, and relies on `run` to roll them back.
bool SaveTransaction::write(SQLiteStore& store, Error* error) {
    SQLiteConnection& c = store.connection();
    const auto& model = *context_.coordinator_->managedObjectModel();
    auto step = [&](sqlite3_stmt* st, const std::string& what) {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) return true;
        return fail(error, c.lastError(NSPersistentStoreSaveError, what));
    };
    // The message is made from `rc` and not from the connection's last error, because
    // SQLiteValue::bind can return SQLITE_MISMATCH without calling SQLite.
    auto bound = [&](int rc, const std::string& what) {
        if (rc == SQLITE_OK) return true;
        return fail(error, sqliteError(NSPersistentStoreSaveError, rc, what, sqlite3_errstr(rc)));
    };

    for (const auto& entityPtr : model.entities()) {
        const NSEntityDescription& entity = *entityPtr;
        const auto& layout = store.layout(entity.index());
        auto& records = context_.records_[entity.index()];
        const std::string what = "save " + entity.name();

        if (records.insertedCount) {
            auto st = c.statement(layout.insertSQL, error);
            if (!st) return false;
            for (const auto& o : records.inserted) {
                if (ManagedObjectAccess::state(*o) != State::Inserted) continue;
                // Made anew for each object, since SQLite refuses to bind to a stepped statement
                // before it is reset. Keeping old bindings is sound only because the key and
                // `bindRow` together set every parameter.
                SQLiteStatement::Use use(st, false);
                if (!bound(sqlite3_bind_int64(use.get(), 1, ManagedObjectAccess::key(*o)), what) ||
                    !bound(bindRow(use.get(), 2, *o, layout), what) || !step(use.get(), what))
                    return false;
            }
        }
        // An entity without columns of its own has no updateSQL; its link rows are still written
        // below.
        if (records.updatedCount && !layout.updateSQL.empty()) {
            // One statement per set of changed columns, made once for the save.
            ChangedColumnStatements statements(c, layout);
            for (const auto& o : records.updated) {
                if (ManagedObjectAccess::state(*o) != State::Updated) continue;
                const std::vector<bool> changed = changedColumns(*o, layout);
                // An updated object can match its saved columns, for instance when only a to-many
                // set changed, and an UPDATE needs at least one column to set.
                if (std::find(changed.begin(), changed.end(), true) == changed.end()) continue;
                auto st = statements.forColumns(changed, error);
                if (!st) return false;
                SQLiteStatement::Use use(st, false);
                int keyIndex = 0;
                // `bindChanged` must run first, as it sets `keyIndex` for the next call; the ||
                // keeps that order.
                if (!bound(bindChanged(use.get(), *o, layout, changed, keyIndex), what) ||
                    !bound(sqlite3_bind_int64(use.get(), keyIndex, ManagedObjectAccess::key(*o)), what) ||
                    !step(use.get(), what))
                    return false;
            }
        }
        // Link-table relationships: an inserted object writes its members, an
        // updated one rewrites those that changed.
        for (const auto& r : entity.relationships()) {
            if (!SQLiteSchema::isLinked(r) || (!records.insertedCount && !records.updatedCount)) continue;
            const auto& link = layout.links[r.index()];
            for (const auto* list : {&records.inserted, &records.updated}) {
                for (const auto& o : *list) {
                    State s = ManagedObjectAccess::state(*o);
                    if (s != (list == &records.inserted ? State::Inserted : State::Updated)) continue;
                    auto& set = ManagedObjectAccess::slots(*o)[r.index()].toMany;
                    // An inserted object's loaded set is written whether dirty or not, since its
                    // new key has no link rows yet.
                    if (!set || !set->loaded || (s == State::Updated && !set->dirty)) continue;
                    const int64_t key = ManagedObjectAccess::key(*o);
                    // All old rows go before the present members are added, so removed members
                    // need no tracking: from {1, 2} to {2, 3}, two rows are deleted and the pairs
                    // for 2 and 3 inserted.
                    if (s == State::Updated) {
                        auto del = c.statement(link.deleteSourceSQL, error);
                        if (!del) return false;
                        SQLiteStatement::Use use(del);
                        if (!bound(sqlite3_bind_int64(use.get(), 1, key), what) || !step(use.get(), what)) return false;
                    }
                    auto ins = c.statement(link.insertSQL, error);
                    if (!ins) return false;
                    for (const auto& m : set->objects) {
                        // The member's own row may not exist yet if its entity comes later in the
                        // model; the link table's deferred foreign key allows that until COMMIT.
                        if (!isLive(*m)) continue;
                        SQLiteStatement::Use use(ins);
                        if (!bound(sqlite3_bind_int64(use.get(), 1, key), what) ||
                            !bound(sqlite3_bind_int64(use.get(), 2, ManagedObjectAccess::key(*m)), what) ||
                            !step(use.get(), what))
                            return false;
                    }
                }
            }
        }
    }
    // Deletions last: the foreign keys' actions then see the rows as updated.
    for (const auto& entityPtr : model.entities()) {
        const NSEntityDescription& entity = *entityPtr;
        auto& records = context_.records_[entity.index()];
        if (!records.deletedCount) continue;
        const std::string what = "delete " + entity.name();
        auto st = c.statement(store.layout(entity.index()).deleteSQL, error);
        if (!st) return false;
        for (const auto& o : records.deleted) {
            if (ManagedObjectAccess::state(*o) != State::Deleted) continue;
            SQLiteStatement::Use use(st);
            // A key whose row is already gone, say through a cascade from an earlier deletion,
            // still ends in SQLITE_DONE and counts as success.
            if (!bound(sqlite3_bind_int64(use.get(), 1, ManagedObjectAccess::key(*o)), what) || !step(use.get(), what))
                return false;
        }
    }
    return true;
}

bool SaveTransaction::run(Error* error, const std::function<bool(Error*)>& beforeCommit) {
    // Comes before the store is looked up, so a context without changes succeeds even with no
    // store.
    if (!context_.hasChanges()) return true;
    SQLiteStore* store = context_.coordinator_ ? context_.coordinator_->store() : nullptr;
    if (!store)
        return fail(error, coreDataError(NSPersistentStoreSaveError, "This coordinator has no persistent store"));
    if (!validate(error)) return false;
    SQLiteConnection& c = store->connection();
    const WriteCache cache(c);
    // IMMEDIATE takes the write lock at once, so a competing writer is met here and not halfway
    // through the rows.
    if (!c.execute("BEGIN IMMEDIATE", NSPersistentStoreSaveError, "save", error)) return false;
    // The hook runs inside the transaction after all rows are written, so returning false still
    // undoes the save. COMMIT checks the deferred foreign keys and can fail although each
    // statement succeeded.
    if (!write(*store, error) || (beforeCommit && !beforeCommit(error)) ||
        !c.execute("COMMIT", NSPersistentStoreSaveError, "save", error)) {
        // Nothing of this save stays: the store keeps what it had.
        c.execute("ROLLBACK", NSPersistentStoreSaveError, "save", nullptr);
        return false;
    }
    // Must stay behind the COMMIT: a failed save has returned by now, and the context is not told
    // that its changes were stored.
    context_.didSave();
    return true;
}

}  // namespace platform
