#include "platform/coredata/MatchingRows.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/coredata/ContextFetcher.h"
#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/ManagedObjectAccess.h"
#include "platform/coredata/NSAttributeDescription.h"
#include "platform/coredata/NSEntityDescription.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/coredata/NSRelationshipDescription.h"
#include "platform/coredata/PredicateEvaluator.h"
#include "platform/coredata/SQLiteSchema.h"
#include "platform/coredata/SQLiteStore.h"
#include "platform/coredata/SQLiteValue.h"

namespace platform {

namespace {

using State = ManagedObjectAccess::State;

// "t0."A", t0."B"" for the attributes of `entity` at `indexes`, under `alias`.
std::string columnList(const NSEntityDescription& entity, const std::vector<size_t>& indexes, const char* alias) {
    std::string list;
    for (size_t index : indexes)
        list += std::string(", ") + alias + "." + SQLiteSchema::quote(entity.attributes()[index].name());
    return list;
}

}  // namespace

MatchingRows::MatchingRows(NSManagedObjectContext& context) : context_(context) {}

std::shared_ptr<NSManagedObject> MatchingRows::destination(const NSRelationshipDescription& relationship,
                                                           int64_t key) {
    if (!key) return nullptr;
    const NSEntityDescription& entity = *relationship.destinationEntity();
    auto target = context_.registered(entity, key);
    if (!target) target = ContextFetcher(context_).loadByKey(entity, key);
    if (target && ManagedObjectAccess::state(*target) == State::Deleted) return nullptr;
    return target;
}

bool MatchingRows::visit(const NSEntityDescription& entity, const NSAttributeDescription& attribute,
                         const std::vector<Value>& values, const std::vector<size_t>& columns,
                         const NSRelationshipDescription* relationship, const std::vector<size_t>& relatedColumns,
                         const Visitor& visitor, Error* error) {
    SQLiteStore* store = context_.coordinator_->store();
    // The changed objects are judged as a fetch judges them: by the predicate, in memory.
    Value::Array list(values.begin(), values.end());
    const auto predicate = NSPredicate::predicateWithFormat("%K IN %@", {attribute.name(), Value(std::move(list))});
    std::vector<std::shared_ptr<NSManagedObject>> changed;
    for (NSManagedObject* o : context_.liveChanged(entity.index()))
        if (predicate && PredicateEvaluator::evaluate(predicate->root(), *o)) changed.push_back(o->shared_from_this());
    std::sort(changed.begin(), changed.end(), [](const auto& a, const auto& b) {
        return ManagedObjectAccess::key(*a) < ManagedObjectAccess::key(*b);
    });

    const std::optional<size_t> toOne = relationship ? entity.relationshipIndex(relationship->name()) : std::nullopt;
    // An object in memory: its columns and its destination as they are now.
    auto visitObject = [&](const NSManagedObject& o) {
        const StoredRow row(o, columns);
        if (!relationship) return visitor({ManagedObjectAccess::key(o), row, 0, nullptr});
        const auto target = destination(*relationship, ManagedObjectAccess::toOneKey(o, *toOne));
        if (!target) return visitor({ManagedObjectAccess::key(o), row, 0, nullptr});
        const StoredRow related(*target, relatedColumns);
        visitor({ManagedObjectAccess::key(o), row, ManagedObjectAccess::key(*target), &related});
    };
    size_t next = 0;
    auto visitChangedBefore = [&](int64_t key) {
        for (; next < changed.size() && ManagedObjectAccess::key(*changed[next]) < key; ++next)
            visitObject(*changed[next]);
    };

    if (store && !values.empty()) {
        // The key, the foreign key and the columns, in primary-key order.
        // The destination's row is joined only once a row points at one the
        // context does not hold (held ones answer from memory): from that
        // row on, the rest are read again with it joined.
        const std::string& table = store->layout(entity.index()).table;
        std::string select = "SELECT t0.Z_PK";
        std::string from = " FROM " + table + " t0";
        std::string joinedSelect;
        std::string joinedFrom;
        if (relationship) {
            const std::string foreign = "t0." + SQLiteSchema::quote(relationship->name());
            select += ", " + foreign + columnList(entity, columns, "t0");
            joinedSelect = select + ", r0.Z_PK" + columnList(*relationship->destinationEntity(), relatedColumns, "r0");
            joinedFrom = from + " LEFT JOIN " + store->layout(relationship->destinationEntity()->index()).table +
                         " r0 ON r0.Z_PK = " + foreign;
        } else {
            select += columnList(entity, columns, "t0");
        }
        std::string where = " WHERE t0." + SQLiteSchema::quote(attribute.name()) + " IN (";
        for (size_t i = 0; i < values.size(); ++i) where += i ? ",?" : "?";
        where += ")";
        static constexpr const char* kOrder = " ORDER BY t0.Z_PK";
        const int first = relationship ? 2 : 1;
        const int relatedFirst = first + static_cast<int>(columns.size()) + 1;

        SQLiteConnection& c = store->connection();
        // A pass in storage order reads each page once: its pages are not kept mapped.
        const SQLiteConnection::ReadWithoutMap once(c);
        auto queryError = [&] { return fail(error, c.lastError(NSPersistentStoreOperationError, "fetch " + entity.name())); };
        auto bindValues = [&](sqlite3_stmt* st) {
            for (size_t i = 0; i < values.size(); ++i)
                if (SQLiteValue::bind(st, static_cast<int>(i + 1), values[i]) != SQLITE_OK) return false;
            return true;
        };
        auto statement = c.statement(select + from + where + kOrder, error);
        if (!statement) return false;
        SQLiteStatement::Use use(statement);
        if (!bindValues(use.get())) return queryError();
        // The first statement stays open while the joined one reads: both
        // see the store as it was when the pass began.
        std::optional<SQLiteStatement::Use> joinedUse;
        sqlite3_stmt* st = use.get();
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const int64_t key = sqlite3_column_int64(st, 0);
            visitChangedBefore(key);
            // An object the context holds answers as it is now; a changed
            // one is judged with the changed objects, a deleted one is gone.
            if (const auto held = context_.registered(entity, key)) {
                if (ManagedObjectAccess::state(*held) == State::Clean) visitObject(*held);
                continue;
            }
            const StoredRow row(st, first);
            if (!relationship) {
                visitor({key, row, 0, nullptr});
                continue;
            }
            const int64_t targetKey = sqlite3_column_int64(st, 1);
            if (!targetKey) {
                visitor({key, row, 0, nullptr});
                continue;
            }
            // A destination the context holds answers as it is now; a deleted one is none.
            if (const auto target = context_.registered(*relationship->destinationEntity(), targetKey)) {
                if (ManagedObjectAccess::state(*target) == State::Deleted) {
                    visitor({key, row, 0, nullptr});
                    continue;
                }
                const StoredRow related(*target, relatedColumns);
                visitor({key, row, targetKey, &related});
                continue;
            }
            if (!joinedUse) {
                auto joined = c.statement(joinedSelect + joinedFrom + where + " AND t0.Z_PK >= ?" + kOrder, error);
                if (!joined) return false;
                joinedUse.emplace(joined);
                if (!bindValues(joinedUse->get()) ||
                    sqlite3_bind_int64(joinedUse->get(), static_cast<int>(values.size() + 1), key) != SQLITE_OK)
                    return queryError();
                st = joinedUse->get();
                continue;  // this row again, joined
            }
            // The destination's stored row, or none when it is gone.
            const StoredRow related(st, relatedFirst);
            const bool found = sqlite3_column_type(st, relatedFirst - 1) != SQLITE_NULL;
            visitor({key, row, found ? targetKey : 0, found ? &related : nullptr});
        }
        if (rc != SQLITE_DONE) return queryError();
    }
    for (; next < changed.size(); ++next) visitObject(*changed[next]);
    return true;
}

}  // namespace platform
