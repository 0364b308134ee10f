#include "platform/coredata/ContextFetcher.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "platform/coredata/CompactRow.h"
#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/FaultBatch.h"
#include "platform/coredata/ManagedObjectAccess.h"
#include "platform/coredata/NSAttributeDescription.h"
#include "platform/coredata/NSEntityDescription.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/PartialRow.h"
#include "platform/coredata/PredicateEvaluator.h"
#include "platform/coredata/SQLiteStore.h"
#include "platform/coredata/SQLiteValue.h"
#include "platform/coredata/ValueComparison.h"
#include "platform/log/DDLog.h"

namespace platform {

namespace {

using State = ManagedObjectAccess::State;

bool bindAll(sqlite3_stmt* st, const std::vector<Value>& params) {
    for (size_t i = 0; i < params.size(); ++i)
        if (SQLiteValue::bind(st, static_cast<int>(i + 1), params[i]) != SQLITE_OK) return false;
    return true;
}

// A text attribute compared exactly with a text ("ATTRIBUTE == text"), alone
// or as one term of a top-level AND: the attribute's index and the text.
std::optional<std::pair<size_t, std::string>> textEquality(const NSEntityDescription& entity,
                                                           const PredicateNode* node) {
    if (!node) return std::nullopt;
    if (node->kind == PredicateNode::Kind::And) {
        for (const auto& child : node->children)
            if (auto found = textEquality(entity, &child)) return found;
        return std::nullopt;
    }
    if (node->kind != PredicateNode::Kind::Comparison || node->op != PredicateOperator::Equal ||
        node->caseInsensitive || node->diacriticInsensitive)
        return std::nullopt;
    const bool keyFirst = node->lhs.kind == PredicateOperand::Kind::KeyPath;
    const PredicateOperand& key = keyFirst ? node->lhs : node->rhs;
    const PredicateOperand& constant = keyFirst ? node->rhs : node->lhs;
    if (key.kind != PredicateOperand::Kind::KeyPath || key.keyPath.size() != 1 ||
        constant.kind != PredicateOperand::Kind::Constant || !constant.constant.string())
        return std::nullopt;
    const auto attribute = entity.attributeIndex(key.keyPath.front());
    if (!attribute || entity.attributes()[*attribute].attributeType() != NSAttributeType::String) return std::nullopt;
    return std::make_pair(*attribute, *constant.constant.string());
}

// Whether `node` (or one term of its AND) finds its rows through an index:
// a column that leads one of the entity's indexes, or a to-one
// relationship's key (every such key is indexed), equal to one value. Such a
// read looks up a few pages, not a pass over the table.
bool findsRowsThroughIndex(const NSEntityDescription& entity, const PredicateNode* node) {
    if (!node) return false;
    if (node->kind == PredicateNode::Kind::And)
        return std::any_of(node->children.begin(), node->children.end(),
                           [&](const PredicateNode& child) { return findsRowsThroughIndex(entity, &child); });
    if (node->kind != PredicateNode::Kind::Comparison || node->op != PredicateOperator::Equal ||
        node->caseInsensitive || node->diacriticInsensitive)
        return false;
    const bool keyFirst = node->lhs.kind == PredicateOperand::Kind::KeyPath;
    const PredicateOperand& key = keyFirst ? node->lhs : node->rhs;
    const PredicateOperand& other = keyFirst ? node->rhs : node->lhs;
    if (key.kind != PredicateOperand::Kind::KeyPath || key.keyPath.size() != 1) return false;
    if (other.kind == PredicateOperand::Kind::KeyPath ||
        (other.kind == PredicateOperand::Kind::Constant && other.constant.isNull()))
        return false;
    const std::string& name = key.keyPath.front();
    if (const NSRelationshipDescription* r = entity.relationshipNamed(name)) return !r->isToMany();
    const auto& indexes = entity.indexes();
    return std::any_of(indexes.begin(), indexes.end(),
                       [&](const std::vector<std::string>& keys) { return !keys.empty() && keys.front() == name; });
}

// Sorts objects whose one sort key is a real, `keys[i]` holding object i's:
// as sortInMemory's comparison does (ValueComparison::sortOrder of two
// reals, ties by primary key), on entries that hold what it compares.
void sortByOneReal(std::vector<std::shared_ptr<NSManagedObject>>& objects, const std::vector<const Value*>& keys,
                   bool ascending) {
    struct Entry {
        double key;
        int64_t primaryKey;
        uint32_t place;
    };
    std::vector<Entry> entries(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        entries[i] = {*keys[i]->real(), ManagedObjectAccess::key(*objects[i]), static_cast<uint32_t>(i)};
    std::sort(entries.begin(), entries.end(), [ascending](const Entry& a, const Entry& b) {
        // The difference, as ValueComparison::sortOrder takes it (a NaN ties).
        const double difference = a.key - b.key;
        const int c = difference < 0 ? -1 : difference > 0 ? 1 : 0;
        if (c != 0) return ascending ? c < 0 : c > 0;
        return a.primaryKey < b.primaryKey;
    });
    std::vector<std::shared_ptr<NSManagedObject>> sorted;
    sorted.reserve(entries.size());
    for (const Entry& entry : entries) sorted.push_back(std::move(objects[entry.place]));
    objects = std::move(sorted);
}

}  // namespace

ContextFetcher::ContextFetcher(NSManagedObjectContext& context)
    : context_(context), store_(context.coordinator_ ? context.coordinator_->store() : nullptr) {}

std::shared_ptr<NSManagedObject> ContextFetcher::materialize(const NSEntityDescription& entity, sqlite3_stmt* st) {
    const int64_t key = sqlite3_column_int64(st, 0);
    if (auto existing = context_.registered(entity, key)) return existing;
    auto object = makeStored(entity, key);
    setRow(*object, entity, st);
    return object;
}

std::shared_ptr<NSManagedObject> ContextFetcher::makeStored(const NSEntityDescription& entity, int64_t key) {
    auto object = entity.makeInstance();
    ManagedObjectAccess::attach(
        *object, std::shared_ptr<const NSEntityDescription>(context_.coordinator_->managedObjectModel(), &entity),
        context_.weak_from_this(), key, State::Clean);
    context_.records_[entity.index()].registry.insert(key, object.get());
    return object;
}

void ContextFetcher::setRow(NSManagedObject& object, const NSEntityDescription& entity, sqlite3_stmt* st) {
    const auto& attributes = entity.attributes();
    const auto& toOne = store_->layout(entity.index()).toOne;
    constexpr size_t kInline = 16;
    int64_t inlineKeys[kInline];
    std::vector<int64_t> manyKeys(toOne.size() > kInline ? toOne.size() : 0);
    int64_t* keys = toOne.size() > kInline ? manyKeys.data() : inlineKeys;
    for (size_t j = 0; j < toOne.size(); ++j)
        keys[j] = sqlite3_column_int64(st, static_cast<int>(1 + attributes.size() + j));
    // The rows of one read share the texts they repeat.
    if (!texts_) texts_ = std::make_shared<SharedTexts>();
    ManagedObjectAccess::setRow(object, CompactRow::read(st, 1, attributes, texts_), toOne, keys);
}

std::shared_ptr<NSManagedObject> ContextFetcher::makeFault(const NSEntityDescription& entity, int64_t key,
                                                           const std::shared_ptr<FaultBatch>& batch) {
    if (auto existing = context_.registered(entity, key)) return existing;
    auto object = makeStored(entity, key);
    ManagedObjectAccess::setFault(*object, batch);
    batch->keys.push_back(key);
    return object;
}

void ContextFetcher::visitRowsWithKeys(const NSEntityDescription& entity, const std::string& columns,
                                       const std::vector<int64_t>& keys, const char* what,
                                       const std::function<void(sqlite3_stmt*)>& onRow) {
    const std::string table = store_->layout(entity.index()).table;
    SQLiteConnection& c = store_->connection();
    // Groups of keys inside SQLite's parameter limit; a group's slots are a
    // power of two, the last key repeated, so a few cached statements serve
    // every batch.
    constexpr size_t kGroup = 512;
    for (size_t first = 0; first < keys.size(); first += kGroup) {
        const size_t count = std::min(kGroup, keys.size() - first);
        size_t slots = 1;
        while (slots < count) slots *= 2;
        std::string sql = "SELECT " + columns + " FROM " + table + " t0 WHERE t0.Z_PK IN (";
        for (size_t i = 0; i < slots; ++i) sql += i ? ",?" : "?";
        sql += ")";
        Error error;
        auto st = c.statement(sql, &error);
        if (!st) {
            DDLogError("Could not read {} {}: {}", what, entity.name(), error.localizedDescription());
            return;
        }
        SQLiteStatement::Use use(st);
        for (size_t i = 0; i < slots; ++i)
            sqlite3_bind_int64(use.get(), static_cast<int>(i + 1), keys[first + std::min(i, count - 1)]);
        int rc;
        while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) onRow(use.get());
        if (rc != SQLITE_DONE)
            DDLogError("Could not read {} {}: {}", what, entity.name(),
                       c.lastError(NSPersistentStoreOperationError, "fetch " + entity.name()).localizedDescription());
    }
}

void ContextFetcher::fillFaults(const NSEntityDescription& entity, FaultBatch& batch) {
    if (batch.filled) return;
    batch.filled = true;
    if (!store_ || batch.keys.empty()) return;
    const auto& registry = context_.records_[entity.index()].registry;
    // Faults of a large fetch are filled batch after batch, each row read
    // once: their pages are not kept mapped.
    const SQLiteConnection::ReadWithoutMap once(store_->connection());
    visitRowsWithKeys(entity, store_->layout(entity.index()).selectColumns, batch.keys, "the faults of",
                      [&](sqlite3_stmt* st) {
                          NSManagedObject* o = registry.find(sqlite3_column_int64(st, 0));
                          if (o && ManagedObjectAccess::isFault(*o)) setRow(*o, entity, st);
                      });
}

void ContextFetcher::fillRest(const NSEntityDescription& entity, PartialBatch& batch) {
    if (batch.filled) return;
    batch.filled = true;
    if (!store_ || batch.keys.empty()) return;
    const auto& registry = context_.records_[entity.index()].registry;
    std::vector<bool> rest(batch.held->size());
    for (size_t i = 0; i < rest.size(); ++i) rest[i] = !(*batch.held)[i];
    std::vector<int> columnOf;
    const std::string columns = columnsReading(entity, rest, false, columnOf);
    if (!texts_) texts_ = std::make_shared<SharedTexts>();
    visitRowsWithKeys(entity, columns, batch.keys, "the rest of the rows of", [&](sqlite3_stmt* st) {
        NSManagedObject* o = registry.find(sqlite3_column_int64(st, 0));
        if (o && ManagedObjectAccess::awaitsRest(*o, batch))
            ManagedObjectAccess::setRest(*o, CompactRow::read(st, 1, entity.attributes(), texts_, columnOf.data()));
    });
    for (int64_t key : batch.keys)
        if (const NSManagedObject* o = registry.find(key); o && ManagedObjectAccess::awaitsRest(*o, batch))
            DDLogError("The stored row of {} {} is gone; the rest of it reads without values", entity.name(), key);
}

std::shared_ptr<const std::vector<bool>> ContextFetcher::partialAttributes(const NSEntityDescription& entity,
                                                                           const NSFetchRequest& request) const {
    if (request.partialAttributes().empty()) return nullptr;
    auto held = std::make_shared<std::vector<bool>>(entity.attributes().size(), false);
    for (const auto& name : request.partialAttributes())
        if (auto index = entity.attributeIndex(name)) (*held)[*index] = true;
    for (const auto& sort : request.sortDescriptors())
        if (auto index = entity.attributeIndex(sort.key())) (*held)[*index] = true;
    if (std::all_of(held->begin(), held->end(), [](bool read) { return read; })) return nullptr;
    return held;
}

std::string ContextFetcher::columnsReading(const NSEntityDescription& entity, const std::vector<bool>& read,
                                           bool toOne, std::vector<int>& columnOf) const {
    const auto& layout = store_->layout(entity.index());
    std::string columns = "t0.Z_PK";
    columnOf.assign(read.size(), -1);
    int next = 1;
    for (size_t i = 0; i < read.size(); ++i) {
        if (!read[i]) continue;
        columns += ", t0." + layout.columns[i];
        columnOf[i] = next++;
    }
    if (toOne)
        for (size_t k = read.size(); k < layout.columns.size(); ++k) columns += ", t0." + layout.columns[k];
    return columns;
}

bool ContextFetcher::runRows(const NSEntityDescription& entity, const std::string& sql,
                             const std::vector<Value>& params, const std::function<void(sqlite3_stmt*)>& onRow,
                             Error* error) {
    SQLiteConnection& c = store_->connection();
    auto st = c.statement(sql, error);
    if (!st) return false;
    SQLiteStatement::Use use(st);
    if (!bindAll(use.get(), params))
        return fail(error, c.lastError(NSPersistentStoreOperationError, "fetch " + entity.name()));
    int rc;
    while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) onRow(use.get());
    if (rc != SQLITE_DONE) return fail(error, c.lastError(NSPersistentStoreOperationError, "fetch " + entity.name()));
    return true;
}

bool ContextFetcher::visitStoredRows(const NSEntityDescription& entity, const std::string& columns,
                                    const std::function<void(sqlite3_stmt*)>& onRow, Error* error) {
    if (!store_) return true;
    auto query = FetchSQLBuilder::build(entity, columns, nullptr, {}, FetchSQLBuilder::Mode::UnsortedObjects, 0, error);
    if (!query) return false;
    return runRows(entity, query->sql, query->parameters, onRow, error);
}

bool ContextFetcher::runObjects(const NSEntityDescription& entity, const std::string& sql,
                                const std::vector<Value>& params, std::vector<std::shared_ptr<NSManagedObject>>& out,
                                Error* error) {
    return runRows(
        entity, sql, params, [&](sqlite3_stmt* st) { out.push_back(materialize(entity, st)); }, error);
}

bool ContextFetcher::runPartial(const NSEntityDescription& entity, const std::string& sql,
                                const std::vector<Value>& params, const std::shared_ptr<const std::vector<bool>>& held,
                                const std::vector<int>& columnOf, std::vector<std::shared_ptr<NSManagedObject>>& out,
                                Error* error) {
    // The objects fetched next to one another read their rest together: a
    // list reading the rest of one item reads a few pages, not the vault.
    constexpr size_t kBatch = 128;
    const auto& toOne = store_->layout(entity.index()).toOne;
    // The foreign keys come after the attributes read.
    const int firstKey = 1 + static_cast<int>(std::count(held->begin(), held->end(), true));
    std::vector<int64_t> keys(toOne.size());
    std::shared_ptr<PartialBatch> batch;
    if (!texts_) texts_ = std::make_shared<SharedTexts>();
    return runRows(
        entity, sql, params,
        [&](sqlite3_stmt* st) {
            const int64_t key = sqlite3_column_int64(st, 0);
            if (auto existing = context_.registered(entity, key)) {
                out.push_back(std::move(existing));
                return;
            }
            if (!batch || batch->keys.size() >= kBatch) {
                batch = std::make_shared<PartialBatch>();
                batch->held = held;
            }
            batch->keys.push_back(key);
            for (size_t j = 0; j < toOne.size(); ++j)
                keys[j] = sqlite3_column_int64(st, firstKey + static_cast<int>(j));
            auto object = makeStored(entity, key);
            ManagedObjectAccess::setPartialRow(
                *object, CompactRow::read(st, 1, entity.attributes(), texts_, columnOf.data()), batch, toOne,
                keys.data());
            out.push_back(std::move(object));
        },
        error);
}

bool ContextFetcher::runFaults(const NSEntityDescription& entity, const std::string& sql,
                               const std::vector<Value>& params, size_t batchSize,
                               std::vector<std::shared_ptr<NSManagedObject>>& out, Error* error) {
    std::shared_ptr<FaultBatch> batch;
    return runRows(
        entity, sql, params,
        [&](sqlite3_stmt* st) {
            if (!batch || (batchSize && batch->keys.size() >= batchSize)) batch = std::make_shared<FaultBatch>();
            out.push_back(makeFault(entity, sqlite3_column_int64(st, 0), batch));
        },
        error);
}

Value ContextFetcher::sortValue(const NSManagedObject& object, const std::vector<std::string>& path) {
    const NSManagedObject* current = &object;
    std::shared_ptr<NSManagedObject> hold;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        hold = current->objectForRelationship(path[i]);
        if (!hold) return Value();
        current = hold.get();
    }
    const NSEntityDescription& entity = current->entity();
    if (auto index = entity.attributeIndex(path.back())) return ManagedObjectAccess::value(*current, *index);
    if (auto index = entity.relationshipIndex(path.back())) {
        int64_t key = ManagedObjectAccess::toOneKey(*current, *index);
        return key ? Value(static_cast<long long>(key)) : Value();
    }
    return Value();
}

void ContextFetcher::sortInMemory(std::vector<std::shared_ptr<NSManagedObject>>& objects,
                                  const std::vector<NSSortDescriptor>& sorts, size_t limit) const {
    // Sort keys are read once per object, then compared like the SQL ORDER BY
    // (ties by primary key). Attribute values of objects with one value per
    // attribute are compared in place; other keys (of compact objects, to-one
    // keys, values through relationships) are read into `held`.
    const size_t count = objects.size(), width = sorts.size();
    if (count < 2) return;
    std::vector<std::vector<std::string>> paths;
    for (const auto& s : sorts) paths.push_back(FetchSQLBuilder::splitKeyPath(s.key()));
    std::vector<Value> held;
    held.reserve(count * width);  // never reallocated: `keys` points into it
    std::vector<const Value*> keys(count * width);
    const NSEntityDescription* entity = nullptr;
    std::vector<std::optional<size_t>> attributeOf(width);
    for (size_t i = 0; i < count; ++i) {
        const NSManagedObject& object = *objects[i];
        if (&object.entity() != entity) {
            entity = &object.entity();
            for (size_t j = 0; j < width; ++j)
                attributeOf[j] = paths[j].size() == 1 ? entity->attributeIndex(paths[j][0]) : std::nullopt;
        }
        for (size_t j = 0; j < width; ++j) {
            if (attributeOf[j] && !ManagedObjectAccess::isCompact(object)) {
                keys[i * width + j] = &ManagedObjectAccess::value(object, *attributeOf[j]);
            } else if (attributeOf[j]) {
                held.push_back(ManagedObjectAccess::valueCopy(object, *attributeOf[j]));
                keys[i * width + j] = &held.back();
            } else {
                held.push_back(sortValue(object, paths[j]));
                keys[i * width + j] = &held.back();
            }
        }
    }
    // One key of reals everywhere (an order attribute): the keys and the
    // primary keys are copied beside each other and sorted together, by the
    // same comparisons in the same order, so the outcome is the general one's.
    const bool oneReal = width == 1 && limit == 0 && std::all_of(keys.begin(), keys.end(), [](const Value* key) {
                             return key->type() == Value::Type::Real;
                         });
    if (oneReal) {
        sortByOneReal(objects, keys, sorts.front().ascending());
        return;
    }
    std::vector<uint32_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(i);
    auto before = [&](uint32_t a, uint32_t b) {
        for (size_t j = 0; j < width; ++j) {
            int c = ValueComparison::sortOrder(*keys[a * width + j], *keys[b * width + j]);
            if (c != 0) return sorts[j].ascending() ? c < 0 : c > 0;
        }
        return ManagedObjectAccess::key(*objects[a]) < ManagedObjectAccess::key(*objects[b]);
    };
    // A limited fetch only needs its first objects in order (the highest
    // order of a category among thousands of unsaved items is one pass).
    const size_t kept = limit && limit < count ? limit : count;
    if (kept == 1)
        order.front() = *std::min_element(order.begin(), order.end(), before);
    else if (kept < count)
        std::partial_sort(order.begin(), order.begin() + static_cast<long>(kept), order.end(), before);
    else
        std::sort(order.begin(), order.end(), before);
    std::vector<std::shared_ptr<NSManagedObject>> sorted;
    sorted.reserve(kept);
    for (size_t k = 0; k < kept; ++k) sorted.push_back(std::move(objects[order[k]]));
    objects = std::move(sorted);
}

std::optional<std::vector<std::shared_ptr<NSManagedObject>>> ContextFetcher::fetch(const NSFetchRequest& request,
                                                                                   Error* error) {
    const auto& model = context_.coordinator_ ? context_.coordinator_->managedObjectModel() : nullptr;
    const NSEntityDescription* entity = model ? model->entityNamed(request.entityName()) : nullptr;
    if (!entity || !model->isValidated()) {
        fail(error, coreDataError(NSCoreDataError, "No entity named " + request.entityName()));
        return std::nullopt;
    }
    const PredicateNode* predicate = request.predicate() ? &request.predicate()->root() : nullptr;
    auto& records = context_.records_[entity->index()];
    const size_t changedStored = records.updatedCount + records.deletedCount;
    const auto& sorts = request.sortDescriptors();
    // A sort key through relationships is read from the destinations as they
    // are now: an unsaved change of one of them can move any stored row.
    const bool relatedChanges = std::any_of(sorts.begin(), sorts.end(), [&](const NSSortDescriptor& sort) {
        return changesAlong(*entity, sort.key());
    });
    const bool pending = changedStored + records.insertedCount > 0 || relatedChanges;
    const size_t limit = request.fetchLimit();
    // With unsaved changes of the entity, up to `changedStored` stored rows
    // may drop out, so a limited query reads that many more; with changes
    // along a sort key the limit is only taken once every row is sorted here.
    const size_t sqlLimit = limit && !relatedChanges ? limit + changedStored : 0;
    // Faults read only their keys now, in the order SQL gives.
    const bool faults = request.returnsObjectsAsFaults() || request.fetchBatchSize() > 0;
    static const std::string keyColumn = "t0.Z_PK";
    // A fetch of some attributes reads their columns only.
    const auto held = faults || !store_ ? nullptr : partialAttributes(*entity, request);
    std::vector<int> heldColumns;
    const std::string partialColumns = held ? columnsReading(*entity, *held, true, heldColumns) : std::string();
    const std::string& columns = faults   ? keyColumn
                                 : held   ? partialColumns
                                 : store_ ? store_->layout(entity->index()).selectColumns
                                          : std::string();
    // Without a limit, rows read in storage order and sorted here come far
    // faster than through SQLite's sorter, which copies every column of every
    // row. Keys through relationships are left to SQL.
    const bool sortHere = !faults && limit == 0 && std::none_of(sorts.begin(), sorts.end(), [](const auto& s) {
        return s.key().find('.') != std::string::npos;
    });
    auto query =
        FetchSQLBuilder::build(*entity, columns, predicate, sorts,
                               sortHere ? FetchSQLBuilder::Mode::UnsortedObjects : FetchSQLBuilder::Mode::Objects,
                               sqlLimit, error);
    if (!query) return std::nullopt;

    std::vector<std::shared_ptr<NSManagedObject>> rows;
    // A pass in storage order reads each page once: its pages are not kept
    // mapped. A look-up through an index reads a few pages: it keeps the map.
    std::optional<SQLiteConnection::ReadWithoutMap> once;
    if (store_ && sortHere && !findsRowsThroughIndex(*entity, predicate)) once.emplace(store_->connection());
    if (store_ && !(faults ? runFaults(*entity, query->sql, query->parameters, request.fetchBatchSize(), rows, error)
                    : held ? runPartial(*entity, query->sql, query->parameters, held, heldColumns, rows, error)
                           : runObjects(*entity, query->sql, query->parameters, rows, error)))
        return std::nullopt;
    if (!pending) {
        if (sortHere) sortInMemory(rows, sorts);
        return rows;
    }

    std::vector<std::shared_ptr<NSManagedObject>> result;
    result.reserve(rows.size());
    for (auto& o : rows) {
        State s = ManagedObjectAccess::state(*o);
        if (s == State::Clean) result.push_back(std::move(o));  // changed ones are judged in memory below
    }
    // A look-up by a text among many unsaved objects reads only those holding it.
    std::vector<NSManagedObject*> changed;
    if (const auto probe = textEquality(*entity, predicate)) {
        auto& index = records.changedValues;
        if (!index.built(probe->first)) index.rebuild(probe->first, context_.liveChanged(entity->index()));
        changed = index.candidates(probe->first, probe->second);
    } else {
        changed = context_.liveChanged(entity->index());
    }
    for (NSManagedObject* o : changed)
        if (!predicate || PredicateEvaluator::evaluate(*predicate, *o)) result.push_back(o->shared_from_this());
    sortInMemory(result, sorts, limit);
    if (limit && result.size() > limit) result.resize(limit);
    return result;
}

bool ContextFetcher::changesAlong(const NSEntityDescription& entity, const std::string& keyPath) const {
    const auto path = FetchSQLBuilder::splitKeyPath(keyPath);
    const NSEntityDescription* current = &entity;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const NSRelationshipDescription* r = current->relationshipNamed(path[i]);
        current = r ? r->destinationEntity() : nullptr;
        if (!current || current->index() >= context_.records_.size()) return false;
        const auto& records = context_.records_[current->index()];
        if (records.insertedCount + records.updatedCount + records.deletedCount > 0) return true;
    }
    return false;
}

std::optional<size_t> ContextFetcher::count(const NSFetchRequest& request, Error* error) {
    const auto& model = context_.coordinator_ ? context_.coordinator_->managedObjectModel() : nullptr;
    const NSEntityDescription* entity = model ? model->entityNamed(request.entityName()) : nullptr;
    if (!entity || !model->isValidated()) {
        fail(error, coreDataError(NSCoreDataError, "No entity named " + request.entityName()));
        return std::nullopt;
    }
    const PredicateNode* predicate = request.predicate() ? &request.predicate()->root() : nullptr;
    auto& records = context_.records_[entity->index()];
    const bool pending = records.updatedCount + records.deletedCount + records.insertedCount > 0;
    auto query = FetchSQLBuilder::build(*entity, {}, predicate, {},
                                        pending ? FetchSQLBuilder::Mode::Keys : FetchSQLBuilder::Mode::Count, 0, error);
    if (!query) return std::nullopt;

    size_t n = 0;
    if (store_) {
        SQLiteConnection& c = store_->connection();
        // Right after a read over many rows let the map go, the count's pages
        // are read through the page cache: the map is made again by the reads
        // that come back to many rows, not page by page for one count.
        std::optional<SQLiteConnection::ReadWithoutMap> unmapped;
        if (c.mapLetGo()) unmapped.emplace(c);
        auto st = c.statement(query->sql, error);
        if (!st) return std::nullopt;
        SQLiteStatement::Use use(st);
        if (!bindAll(use.get(), query->parameters)) {
            fail(error, c.lastError(NSPersistentStoreOperationError, "count " + entity->name()));
            return std::nullopt;
        }
        int rc;
        while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
            if (!pending) {
                n = static_cast<size_t>(sqlite3_column_int64(use.get(), 0));
                continue;
            }
            auto o = context_.registered(*entity, sqlite3_column_int64(use.get(), 0));
            if (!o || ManagedObjectAccess::state(*o) == State::Clean) ++n;
        }
        if (rc != SQLITE_DONE) {
            fail(error, c.lastError(NSPersistentStoreOperationError, "count " + entity->name()));
            return std::nullopt;
        }
    }
    if (pending)
        for (NSManagedObject* o : context_.liveChanged(entity->index()))
            if (!predicate || PredicateEvaluator::evaluate(*predicate, *o)) ++n;
    if (request.fetchLimit()) n = std::min(n, request.fetchLimit());
    return n;
}

std::shared_ptr<NSManagedObject> ContextFetcher::loadByKey(const NSEntityDescription& entity, int64_t key) {
    if (!store_ || key == 0) return nullptr;
    std::vector<std::shared_ptr<NSManagedObject>> rows;
    Error error;
    if (!runObjects(entity, store_->layout(entity.index()).selectByKeySQL, {Value(static_cast<long long>(key))}, rows,
                    &error)) {
        DDLogError("Could not read {} {}: {}", entity.name(), key, error.localizedDescription());
        return nullptr;
    }
    return rows.empty() ? nullptr : rows.front();
}

std::vector<std::shared_ptr<NSManagedObject>> ContextFetcher::loadReferencing(const NSEntityDescription& entity,
                                                                              const NSRelationshipDescription& r,
                                                                              int64_t key) {
    std::vector<std::shared_ptr<NSManagedObject>> rows;
    if (!store_) return rows;
    const auto& layout = store_->layout(entity.index());
    const std::string sql = "SELECT " + layout.selectColumns + " FROM " + layout.table + " t0 WHERE t0." +
                            SQLiteSchema::quote(r.name()) + " = ? ORDER BY t0.Z_PK";
    Error error;
    if (!runObjects(entity, sql, {Value(static_cast<long long>(key))}, rows, &error))
        DDLogError("Could not read {}.{}: {}", entity.name(), r.name(), error.localizedDescription());
    return rows;
}

std::vector<std::pair<int64_t, std::shared_ptr<NSManagedObject>>> ContextFetcher::loadReferencingMany(
    const NSEntityDescription& entity, const NSRelationshipDescription& r, const std::vector<int64_t>& keys,
    const NSAttributeDescription* attribute, const std::vector<Value>& values, bool* complete) {
    std::vector<std::pair<int64_t, std::shared_ptr<NSManagedObject>>> rows;
    if (complete) *complete = false;
    if (!store_) return rows;
    const bool read =
        visitReferencingMany(entity, r, keys, attribute, values, store_->layout(entity.index()).selectColumns,
                             [&](int64_t owner, sqlite3_stmt* st) { rows.emplace_back(owner, materialize(entity, st)); });
    if (complete) *complete = read;
    return rows;
}

bool ContextFetcher::visitReferencingMany(const NSEntityDescription& entity, const NSRelationshipDescription& r,
                                          const std::vector<int64_t>& keys, const NSAttributeDescription* attribute,
                                          const std::vector<Value>& values, const std::string& columns,
                                          const std::function<void(int64_t, sqlite3_stmt*)>& onRow) {
    if (!store_ || keys.empty() || (attribute && values.empty())) return true;
    // The attribute filter, whose values are bound after the keys.
    std::string filter;
    if (attribute) {
        filter = " AND t0." + SQLiteSchema::quote(attribute->name()) + " IN (";
        for (size_t i = 0; i < values.size(); ++i) filter += i ? ",?" : "?";
        filter += ")";
    }
    auto bindValues = [&](sqlite3_stmt* st, int first) {
        for (size_t i = 0; i < values.size(); ++i)
            if (SQLiteValue::bind(st, first + static_cast<int>(i), values[i]) != SQLITE_OK) return false;
        return true;
    };
    const auto& layout = store_->layout(entity.index());
    const std::string column = "t0." + SQLiteSchema::quote(r.name());
    // The owner's key comes last, after the asked columns.
    const std::string head = "SELECT " + columns + ", " + column + " FROM " + layout.table + " t0 WHERE ";
    SQLiteConnection& c = store_->connection();
    // The owners asked for, as their sorted keys: a few bytes per owner where
    // a hash set took a node each. Keys close together (a run of primary
    // keys) are looked up in a bitmap of their range.
    const auto [low, high] = std::minmax_element(keys.begin(), keys.end());
    const int64_t lowest = *low;
    const uint64_t range = static_cast<uint64_t>(*high) - static_cast<uint64_t>(lowest) + 1;
    std::vector<bool> dense;
    std::vector<int64_t> sortedKeys;
    if (range != 0 && range <= 64 * static_cast<uint64_t>(keys.size()) + 4096) {
        dense.assign(static_cast<size_t>(range), false);
        for (int64_t key : keys) dense[static_cast<size_t>(static_cast<uint64_t>(key) - static_cast<uint64_t>(lowest))] = true;
    } else {
        sortedKeys.assign(keys.begin(), keys.end());
        std::sort(sortedKeys.begin(), sortedKeys.end());
    }
    auto isWanted = [&](int64_t owner) {
        if (!dense.empty()) {
            const uint64_t at = static_cast<uint64_t>(owner) - static_cast<uint64_t>(lowest);
            return owner >= lowest && at < dense.size() && dense[static_cast<size_t>(at)];
        }
        return std::binary_search(sortedKeys.begin(), sortedKeys.end(), owner);
    };
    // Runs one statement; `bind` binds its parameters. Rows of other owners are
    // skipped before they reach `onRow`.
    auto run = [&](const std::string& sql, const std::function<bool(sqlite3_stmt*)>& bind) {
        Error error;
        auto st = c.statement(sql, &error);
        if (!st) {
            DDLogError("Could not read {}.{}: {}", entity.name(), r.name(), error.localizedDescription());
            return false;
        }
        SQLiteStatement::Use use(st);
        const int ownerColumn = sqlite3_column_count(use.get()) - 1;
        int rc = SQLITE_ERROR;
        if (bind(use.get()))
            while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
                const int64_t owner = sqlite3_column_int64(use.get(), ownerColumn);
                if (isWanted(owner)) onRow(owner, use.get());
            }
        if (rc == SQLITE_DONE) return true;
        DDLogError("Could not read {}.{}: {}", entity.name(), r.name(),
                   c.lastError(NSPersistentStoreOperationError, "fetch " + entity.name()).localizedDescription());
        return false;
    };

    // Many owners: one pass over the table in storage order reads far faster
    // than looking each owner up through the index, unless they are few
    // among the rows their keys span (a search's remaining matches): then
    // the pass would mostly read rows of other owners. The pass reads each
    // page once: its pages are not kept mapped.
    constexpr size_t kScanFrom = 1024;
    constexpr uint64_t kSparseSpan = 8;  // keys spanning more than this many times their number
    if (keys.size() >= kScanFrom && range / kSparseSpan <= keys.size()) {
        const SQLiteConnection::ReadWithoutMap once(c);
        return run(head + column + " IS NOT NULL" + filter + " ORDER BY t0.Z_PK",
                   [&](sqlite3_stmt* st) { return bindValues(st, 1); });
    }
    // Few owners: groups of keys, inside SQLite's parameter limit. A group's
    // slots are a power of two, the last key repeated to fill them, so a few
    // cached statements serve every list. Rows come owner by owner, each
    // owner's in primary-key order, as the index gives them.
    constexpr size_t kGroup = 512;
    for (size_t first = 0; first < keys.size(); first += kGroup) {
        const size_t count = std::min(kGroup, keys.size() - first);
        size_t slots = 1;
        while (slots < count) slots *= 2;
        std::string sql = head + column + " IN (";
        for (size_t i = 0; i < slots; ++i) sql += i ? ",?" : "?";
        sql += ")" + filter + " ORDER BY " + column + ", t0.Z_PK";
        const bool ok = run(sql, [&](sqlite3_stmt* st) {
            for (size_t i = 0; i < slots; ++i)
                if (sqlite3_bind_int64(st, static_cast<int>(i + 1), keys[first + std::min(i, count - 1)]) != SQLITE_OK)
                    return false;
            return bindValues(st, static_cast<int>(slots) + 1);
        });
        if (!ok) return false;
    }
    return true;
}

std::vector<std::shared_ptr<NSManagedObject>> ContextFetcher::loadLinked(const NSEntityDescription& source,
                                                                         const NSRelationshipDescription& r,
                                                                         int64_t key) {
    std::vector<std::shared_ptr<NSManagedObject>> rows;
    if (!store_) return rows;
    const auto& link = store_->layout(source.index()).links[r.index()];
    Error error;
    if (!runObjects(*r.destinationEntity(), link.selectMembersSQL, {Value(static_cast<long long>(key))}, rows, &error))
        DDLogError("Could not read {}.{}: {}", source.name(), r.name(), error.localizedDescription());
    return rows;
}

}  // namespace platform
