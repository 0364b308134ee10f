/*
 * Tracks managed objects in memory, one record per entity with a registry by key, lists of
 * inserted, updated and deleted objects, and live counts. A change goes through willChange first,
 * which snapshots a clean object; the new value is written after it, and save, rollback or
 * set-aside later settles the snapshot. Relationships are stored as to-one keys where an inverse
 * exists, so to-many sets are caches that are filled on demand and dropped when they may be stale.
 * The bulk readers go past those caches to stored rows only when pending changes and loaded sets
 * cannot alter the answer. State decides whether a list entry still counts, because entries can
 * outlive the change that added them.
 */
#include "platform/coredata/NSManagedObjectContext.h"

#include <algorithm>
#include <future>
#include <unordered_map>
#include <unordered_set>

#include "platform/coredata/ContextFetcher.h"
#include "platform/coredata/FaultBatch.h"
#include "platform/coredata/ManagedObjectAccess.h"
#include "platform/coredata/PredicateEvaluator.h"
#include "platform/coredata/SQLiteSchema.h"
#include "platform/coredata/SQLiteStore.h"
#include "platform/coredata/SaveTransaction.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/log/DDLog.h"

namespace platform {

namespace {

using State = ManagedObjectAccess::State;
using ToMany = ManagedObjectAccess::ToMany;

// Creates the set on first use with loaded still false, so an empty new slot is not mistaken for a
// relationship that was read and found empty.
ToMany& toManySlot(NSManagedObject& o, size_t relationship) {
    auto& slot = ManagedObjectAccess::slots(o)[relationship];
    if (!slot.toMany) slot.toMany = std::make_unique<ToMany>();
    return *slot.toMany;
}

// Keeps a set that was already read in step with a link change. A set not yet read is left alone:
// adding one member to it would make a partial list look complete, and members() will find the
// link itself when it loads. The search before the insertion keeps each member in the list once.
void addToLoaded(NSManagedObject& owner, size_t relationship, const std::shared_ptr<NSManagedObject>& member) {
    const auto* slot = ManagedObjectAccess::slotIfAny(owner, relationship);
    if (!slot || !slot->toMany || !slot->toMany->loaded) return;
    auto& list = slot->toMany->objects;
    if (std::find(list.begin(), list.end(), member) == list.end()) list.push_back(member);
}

// The counterpart of addToLoaded. It compares raw pointers because callers may hold only a
// reference to the member. Erasing drops one shared reference, so the caller must keep the member
// alive by other means if it goes on using it.
void removeFromLoaded(NSManagedObject& owner, size_t relationship, const NSManagedObject* member) {
    const auto* slot = ManagedObjectAccess::slotIfAny(owner, relationship);
    if (!slot || !slot->toMany || !slot->toMany->loaded) return;
    auto& list = slot->toMany->objects;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& m) { return m.get() == member; });
    if (it != list.end()) list.erase(it);
}

// A main-queue context is used on the main queue only (debug builds check
// it); a confinement context belongs to whichever thread uses it.
void assertOwnQueue(NSManagedObjectContextConcurrencyType type,
                    const std::source_location& where = std::source_location::current()) {
    if (type == NSManagedObjectContextConcurrencyType::MainQueue) assertMainQueue(where);
}

// Puts back the attribute values and to-one keys from the snapshot, then discards it; without a
// snapshot nothing happens. The values are moved out, so a snapshot serves one restore. The state,
// the lists and the counts are left as they are, and each caller must settle them itself. To-many
// sets are not part of a snapshot.
void restore(NSManagedObject& o) {
    auto& snapshot = ManagedObjectAccess::snapshot(o);
    if (!snapshot) return;
    ManagedObjectAccess::values(o) = std::move(snapshot->values);
    const auto slots = ManagedObjectAccess::slots(o);
    for (size_t i = 0; i < slots.size() && i < snapshot->toOne.size(); ++i) slots[i].toOne = snapshot->toOne[i];
    snapshot.reset();
}

}  // namespace

NSManagedObjectContext::NSManagedObjectContext(NSManagedObjectContextConcurrencyType type) : type_(type) {}

NSManagedObjectContext::~NSManagedObjectContext() = default;

void NSManagedObjectContext::setPersistentStoreCoordinator(std::shared_ptr<NSPersistentStoreCoordinator> coordinator) {
    // The first coordinator stays: a later call has no effect, since the registered objects carry
    // keys that this coordinator gave out or its store holds.
    if (coordinator_) return;
    coordinator_ = std::move(coordinator);
    const auto& model = coordinator_ ? coordinator_->managedObjectModel() : nullptr;
    // One record per entity, indexed by the entity's index. With no model, or one that is not
    // validated, records_ stays empty, and other methods test for that before they index it or
    // read the store.
    if (model && model->isValidated()) records_.resize(model->entities().size());
}

// A confinement context runs the block at once on the calling thread. A main-queue context queues
// it even when called from the main thread, so the caller cannot count on its effects when this
// returns.
void NSManagedObjectContext::performBlock(std::function<void()> block) {
    if (!block) return;
    if (type_ == NSManagedObjectContextConcurrencyType::Confinement) {
        block();
        return;
    }
    // The queued block keeps the context alive until it has run.
    MainRunLoop::enqueue([self = weak_from_this().lock(), block = std::move(block)] { block(); });
}

void NSManagedObjectContext::performBlockAndWait(const std::function<void()>& block) {
    if (!block) return;
    // Running directly on the main thread is required: queueing there and then waiting would block
    // the very thread that has to run the block.
    if (type_ == NSManagedObjectContextConcurrencyType::Confinement || MainRunLoop::isMainThread()) {
        block();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    // Capturing by reference works because this frame stays in place until finished.wait()
    // returns, which happens after the block has run and set the promise.
    MainRunLoop::enqueue([&] {
        block();
        done.set_value();
    });
    finished.wait();
}

// ---- registry and change tracking ----

bool NSManagedObjectContext::owns(const NSManagedObject& o) const {
    // The state is tested first because a detached object can still name this context as its
    // owner. Objects that were set aside or rolled back are in that condition, and restoreChanges
    // relies on the owner being kept.
    State s = ManagedObjectAccess::state(o);
    return s != State::Detached && ManagedObjectAccess::owner(o).get() == this;
}

std::shared_ptr<NSManagedObject> NSManagedObjectContext::registered(const NSEntityDescription& entity,
                                                                    int64_t key) const {
    if (entity.index() >= records_.size()) return nullptr;
    // The registry holds raw pointers and keeps nothing alive. Locking the weak reference gives
    // null for an object whose last owner has already let go, so a caller never receives one that
    // is being destroyed.
    NSManagedObject* raw = records_[entity.index()].registry.find(key);
    return raw ? raw->weak_from_this().lock() : nullptr;
}

void NSManagedObjectContext::forget(const NSManagedObject& o) {
    size_t e = o.entity().index();
    if (e >= records_.size()) return;
    // The object is passed along with the key, so the entry is identified by both and not by the
    // key alone.
    records_[e].registry.erase(ManagedObjectAccess::key(o), &o);
}

// Must be called before a field is written, since it copies the current values as the saved ones.
// Only a clean object needs it: an updated one already has its snapshot, and an inserted one has
// no saved state to return to. The first change therefore fixes what rollback restores, however
// many follow.
void NSManagedObjectContext::willChange(NSManagedObject& o) {
    if (ManagedObjectAccess::state(o) != State::Clean) return;
    auto snapshot = std::make_unique<ManagedObjectAccess::Snapshot>();
    snapshot->values = ManagedObjectAccess::values(o);
    for (const auto& slot : ManagedObjectAccess::slots(o)) snapshot->toOne.push_back(slot.toOne);
    ManagedObjectAccess::snapshot(o) = std::move(snapshot);
    ManagedObjectAccess::setState(o, State::Updated);
    auto& records = records_[o.entity().index()];
    // The list takes a shared reference, so a changed object stays alive until it is saved, rolled
    // back or otherwise taken out, even if the rest of the program drops it.
    records.updated.push_back(o.shared_from_this());
    ++records.updatedCount;
    records.changedMembers.note(o);
    records.changedValues.note(o);
}

// Called after a to-one key has been written, so that the index of changed members takes in the
// new target. willChange noted the object earlier, while it still had its old key.
void NSManagedObjectContext::noteToOne(NSManagedObject& o) {
    const size_t e = o.entity().index();
    if (e < records_.size()) records_[e].changedMembers.note(o);
}

void NSManagedObjectContext::noteValue(NSManagedObject& o, size_t attribute) {
    const size_t e = o.entity().index();
    if (e < records_.size()) records_[e].changedValues.noteValue(o, attribute);
}

void NSManagedObjectContext::resetChangedMembers() {
    for (auto& records : records_) {
        records.changedMembers.reset();
        records.changedValues.reset();
    }
    // Saves, rollbacks and set-asides move many objects at once: the kept
    // highest values are read afresh when next asked.
    highestValues_.clear();
}

// Returns raw pointers that stay valid while the lists hold the objects. Deleted objects are left
// out, and so are list entries whose state has moved on, such as an updated object that was
// deleted later and still sits in the updated list.
std::vector<NSManagedObject*> NSManagedObjectContext::liveChanged(size_t entityIndex) const {
    std::vector<NSManagedObject*> out;
    if (entityIndex >= records_.size()) return out;
    const auto& records = records_[entityIndex];
    out.reserve(records.insertedCount + records.updatedCount);
    for (const auto& o : records.inserted)
        if (ManagedObjectAccess::state(*o) == State::Inserted) out.push_back(o.get());
    for (const auto& o : records.updated)
        if (ManagedObjectAccess::state(*o) == State::Updated) out.push_back(o.get());
    return out;
}

// Reads the counts rather than the lists. An object that was inserted and then deleted before a
// save leaves its entry in the inserted list, but the count has gone back down, so this correctly
// reports no changes.
bool NSManagedObjectContext::hasChanges() const {
    assertOwnQueue(type_);
    for (const auto& r : records_)
        if (r.insertedCount || r.updatedCount || r.deletedCount) return true;
    return false;
}

std::vector<std::shared_ptr<NSManagedObject>> NSManagedObjectContext::insertedObjects() const {
    assertOwnQueue(type_);
    std::vector<std::shared_ptr<NSManagedObject>> out;
    // The state test drops entries left behind by a later deletion. The same filter in
    // updatedObjects and deletedObjects means an object is reported under its present state only.
    for (const auto& r : records_)
        for (const auto& o : r.inserted)
            if (ManagedObjectAccess::state(*o) == State::Inserted) out.push_back(o);
    return out;
}

std::vector<std::shared_ptr<NSManagedObject>> NSManagedObjectContext::updatedObjects() const {
    assertOwnQueue(type_);
    std::vector<std::shared_ptr<NSManagedObject>> out;
    for (const auto& r : records_)
        for (const auto& o : r.updated)
            if (ManagedObjectAccess::state(*o) == State::Updated) out.push_back(o);
    return out;
}

std::vector<std::shared_ptr<NSManagedObject>> NSManagedObjectContext::deletedObjects() const {
    assertOwnQueue(type_);
    std::vector<std::shared_ptr<NSManagedObject>> out;
    for (const auto& r : records_)
        for (const auto& o : r.deleted)
            if (ManagedObjectAccess::state(*o) == State::Deleted) out.push_back(o);
    return out;
}

// ---- insertion, fetching, saving ----

std::shared_ptr<NSManagedObject> NSManagedObjectContext::insertNewObjectForEntityForName(const std::string& name) {
    assertOwnQueue(type_);
    if (!coordinator_ || records_.empty()) return nullptr;
    const auto& model = coordinator_->managedObjectModel();
    const NSEntityDescription* entity = model->entityNamed(name);
    if (!entity) return nullptr;
    auto object = entity->makeInstance();
    // The key is given out at insertion and not at save, so other new objects can link to this one
    // straight away by storing its key.
    const int64_t key = coordinator_->allocatePrimaryKey(entity->index());
    // The shared pointer to the entity shares ownership of the whole model while pointing inside
    // it, so the object keeps its description valid. The context is passed as a weak reference, so
    // objects do not keep it alive.
    ManagedObjectAccess::attach(*object, std::shared_ptr<const NSEntityDescription>(model, entity), weak_from_this(),
                                key, State::Inserted);
    // A new object has nothing stored: its to-many relationships start read and empty.
    for (const auto& r : entity->relationships())
        if (r.isToMany()) toManySlot(*object, r.index()).loaded = true;
    auto& records = records_[entity->index()];
    // The registry entry makes the object findable by key, while the inserted list is what keeps
    // it alive until the save.
    records.registry.insert(key, object.get());
    records.inserted.push_back(object);
    ++records.insertedCount;
    records.changedMembers.track(*object);
    highestValues_.inserted(*object);
    return object;
}

std::optional<std::vector<std::shared_ptr<NSManagedObject>>> NSManagedObjectContext::executeFetchRequest(
    const NSFetchRequest& request, Error* error) {
    assertOwnQueue(type_);
    return ContextFetcher(*this).fetch(request, error);
}

std::optional<size_t> NSManagedObjectContext::countForFetchRequest(const NSFetchRequest& request, Error* error) {
    assertOwnQueue(type_);
    return ContextFetcher(*this).count(request, error);
}

// Without a store there is no connection to take a stamp from, so the answer is empty.
std::optional<HighestValueWatches::Stamp> NSManagedObjectContext::storeStamp() const {
    if (!coordinator_ || !coordinator_->store()) return std::nullopt;
    return HighestValueWatches::stampOf(coordinator_->store()->connection());
}

// Finds the highest value of an attribute among matching objects, unsaved changes included. It
// answers from a kept value when the store's stamp still fits, and otherwise combines the changed
// objects in memory with a short descending fetch. True with highest empty means that no match has
// a value; highest means nothing when the result is false.
bool NSManagedObjectContext::highestValue(const NSFetchRequest& request, const std::string& attribute,
                                          std::optional<double>& highest, Error* error) {
    assertOwnQueue(type_);
    highest.reset();
    // Stands in when the request has no predicate, so the lookup, the evaluation and the
    // remembering below all work on a node and need no separate case.
    static const PredicateNode everything;
    const PredicateNode& predicate = request.predicate() ? request.predicate()->root() : everything;
    const NSEntityDescription* entity =
        coordinator_ ? coordinator_->managedObjectModel()->entityNamed(request.entityName()) : nullptr;
    const NSAttributeDescription* described = entity ? entity->attributeNamed(attribute) : nullptr;
    const size_t index = described ? entity->attributeIndex(attribute).value_or(0) : 0;
    if (!described) {
        // Nothing to read: the fetch says what is wrong with the request.
        NSFetchRequest probe(request.entityName());
        probe.setPredicate(request.predicate());
        probe.setSortDescriptors({NSSortDescriptor(attribute, false)});
        probe.setFetchLimit(1);
        return ContextFetcher(*this).fetch(probe, error).has_value();
    }
    // The stamp is taken before the rows are read and is kept with the result, which ties the
    // answer to the store as it was before the read began. A predicate that cannot be followed
    // gets no stamp and is read afresh on each call.
    std::optional<HighestValueWatches::Stamp> stamp;
    if (coordinator_->store() && HighestValueWatches::followable(*entity, predicate))
        stamp = HighestValueWatches::stampOf(coordinator_->store()->connection());
    if (stamp) {
        if (const auto* kept = highestValues_.find(entity->index(), index, predicate, *stamp)) {
            highest = *kept;
            return true;
        }
    }
    // Read afresh. The unsaved objects are looked at one by one. Of the
    // stored rows, the first in descending order that no unsaved change
    // touches holds the highest stored value: asking for one more row than
    // there are changed stored objects is enough to reach it.
    auto consider = [&](const NSManagedObject& object) {
        // Objects without a number for the attribute are passed over, so a missing value never
        // counts as zero. With values -3 and none, the highest is -3.
        const auto value = ManagedObjectAccess::value(object, index).real();
        if (value && (!highest || *value > *highest)) highest = value;
    };
    size_t changedStored = 0;
    if (entity->index() < records_.size()) {
        for (NSManagedObject* changed : liveChanged(entity->index()))
            if (PredicateEvaluator::evaluate(predicate, *changed)) consider(*changed);
        const auto& records = records_[entity->index()];
        // Inserted objects are not counted here because they have no stored row that could take up
        // a place in the result. Updated and deleted ones do.
        changedStored = records.updatedCount + records.deletedCount;
    }
    NSFetchRequest top(request.entityName());
    top.setPredicate(request.predicate());
    top.setSortDescriptors({NSSortDescriptor(attribute, false)});
    // With two updated objects and one deleted, the limit is 4: at worst the three highest stored
    // rows all belong to changed objects, and the fourth is then untouched.
    top.setFetchLimit(changedStored + 1);
    auto found = ContextFetcher(*this).fetch(top, error);
    if (!found) return false;
    // Changed objects were judged above by their present values. Only clean ones count here, so a
    // stored value that has been replaced in memory cannot win.
    for (const auto& object : *found)
        if (ManagedObjectAccess::state(*object) == State::Clean) consider(*object);
    if (stamp) highestValues_.remember(*entity, index, predicate, *stamp, highest);
    return true;
}

bool NSManagedObjectContext::save(Error* error) {
    assertOwnQueue(type_);
    return SaveTransaction(*this).run(error);
}

// The same save with a further step: beforeCommit is handed to the transaction, which is given the
// same error to report through.
bool NSManagedObjectContext::save(Error* error, const std::function<bool(Error*)>& beforeCommit) {
    assertOwnQueue(type_);
    return SaveTransaction(*this).run(error, beforeCommit);
}

// Makes the state in memory match a store that now holds the changes. It must not run before the
// changes are stored, because it discards the snapshots that a rollback would need. Inserted and
// updated objects become clean, and deleted ones leave the registry and are detached.
void NSManagedObjectContext::didSave() {
    resetChangedMembers();
    for (auto& records : records_) {
        for (auto& o : records.inserted)
            if (ManagedObjectAccess::state(*o) == State::Inserted) ManagedObjectAccess::setState(*o, State::Clean);
        for (auto& o : records.updated) {
            // The list can still hold objects that were deleted after being updated. They are
            // skipped here and dealt with in the deleted loop, which needs to see them in the
            // Deleted state.
            if (ManagedObjectAccess::state(*o) != State::Updated) continue;
            ManagedObjectAccess::setState(*o, State::Clean);
            ManagedObjectAccess::snapshot(*o).reset();
        }
        for (auto& o : records.deleted) {
            if (ManagedObjectAccess::state(*o) != State::Deleted) continue;
            forget(*o);
            ManagedObjectAccess::setState(*o, State::Detached);
            ManagedObjectAccess::snapshot(*o).reset();
        }
        // A set becomes dirty only after willChange has been called on its owner, so owners of
        // dirty sets are found in these two lists. Their link changes are stored now and must not
        // be written again by the next save.
        for (const auto* list : {&records.inserted, &records.updated})
            for (const auto& o : *list)
                for (auto& slot : ManagedObjectAccess::slotsIfAny(*o))
                    if (slot.toMany) slot.toMany->dirty = false;
        records.inserted.clear();
        records.updated.clear();
        records.deleted.clear();
        records.insertedCount = records.updatedCount = records.deletedCount = 0;
    }
}

// Takes the context back to its last saved state. New objects are detached, so references held
// elsewhere no longer belong to the context; updated and deleted ones get their snapshot back and
// become clean.
void NSManagedObjectContext::rollback() {
    assertOwnQueue(type_);
    resetChangedMembers();
    for (auto& records : records_) {
        for (auto& o : records.inserted) {
            if (ManagedObjectAccess::state(*o) != State::Inserted) continue;
            forget(*o);
            ManagedObjectAccess::setState(*o, State::Detached);
        }
        for (auto* list : {&records.updated, &records.deleted}) {
            for (auto& o : *list) {
                State s = ManagedObjectAccess::state(*o);
                // An object that was updated and then deleted is in both lists. The first visit
                // restores it and makes it clean, so this test skips it the second time, when its
                // snapshot is already gone.
                if (s != State::Updated && s != State::Deleted) continue;
                restore(*o);
                ManagedObjectAccess::setState(*o, State::Clean);
            }
        }
    }
    // Sets read during the transaction may include detached objects or miss restored ones.
    // Dropping them makes members() read them again on the next use.
    dropRelationshipCaches();
    // The lists are cleared last: they keep the objects alive while the
    // caches are dropped.
    for (auto& records : records_) {
        records.inserted.clear();
        records.updated.clear();
        records.deleted.clear();
        records.insertedCount = records.updatedCount = records.deletedCount = 0;
    }
}

// ---- changes set aside ----

std::vector<std::shared_ptr<NSManagedObject>> NSManagedObjectContext::changesBelongingTo(
    const std::shared_ptr<NSManagedObject>& object) const {
    assertOwnQueue(type_);
    std::vector<std::shared_ptr<NSManagedObject>> out;
    if (!object || !coordinator_ || !owns(*object)) return out;
    // The object comes first in the result, ahead of whatever points at it.
    if (object->hasChanges()) out.push_back(object);
    const int64_t key = ManagedObjectAccess::key(*object);
    const auto& model = coordinator_->managedObjectModel();
    for (const auto& entity : model->entities()) {
        std::vector<size_t> pointing;
        // Descriptions are compared by address, so only relationships whose destination is exactly
        // this entity count.
        for (const auto& r : entity->relationships())
            if (!r.isToMany() && r.destinationEntity() == &object->entity()) pointing.push_back(r.index());
        if (pointing.empty() || entity->index() >= records_.size()) continue;
        const auto& records = records_[entity->index()];
        for (const auto* list : {&records.inserted, &records.updated, &records.deleted}) {
            for (const auto& o : *list) {
                // An object updated and then deleted appears in two lists, and one with two links
                // to the target could match more than once, so what is already in the result is
                // skipped.
                if (!o->hasChanges() || o == object ||
                    std::find(out.begin(), out.end(), o) != out.end())
                    continue;
                auto& snapshot = ManagedObjectAccess::snapshot(*o);
                // Both the present and the saved key are tested. A link moved from key 7 to key 9
                // belongs to the changes of 7 as well as of 9, since leaving 7 is part of what
                // changed for it. A snapshot exists only for objects that had a saved state.
                const bool points = std::any_of(pointing.begin(), pointing.end(), [&](size_t r) {
                    return ManagedObjectAccess::toOneKey(*o, r) == key ||
                           (snapshot && r < snapshot->toOne.size() && snapshot->toOne[r] == key);
                });
                if (points) out.push_back(o);
            }
        }
    }
    return out;
}

// The form for many objects at once. It gathers their keys by entity first and then walks the
// changed objects a single time, testing each link against a set of keys, instead of repeating the
// whole walk for each object.
std::vector<std::shared_ptr<NSManagedObject>> NSManagedObjectContext::changesBelongingTo(
    const std::vector<std::shared_ptr<NSManagedObject>>& objects) const {
    assertOwnQueue(type_);
    std::vector<std::shared_ptr<NSManagedObject>> out;
    if (!coordinator_) return out;
    // The keys of the objects, by entity.
    std::unordered_map<const NSEntityDescription*, std::unordered_set<int64_t>> keys;
    std::unordered_set<const NSManagedObject*> taken;
    for (const auto& object : objects) {
        if (!object || !owns(*object)) continue;
        // Keys are gathered for unchanged objects as well, because changed objects may point at
        // them even though they are not part of the result themselves.
        keys[&object->entity()].insert(ManagedObjectAccess::key(*object));
        if (object->hasChanges() && taken.insert(object.get()).second) out.push_back(object);
    }
    if (keys.empty()) return out;
    const auto& model = coordinator_->managedObjectModel();
    for (const auto& entity : model->entities()) {
        // The to-one relationships pointing at an entity of the objects.
        std::vector<std::pair<size_t, const std::unordered_set<int64_t>*>> pointing;
        for (const auto& r : entity->relationships()) {
            if (r.isToMany()) continue;
            auto found = keys.find(r.destinationEntity());
            // The pointer into the map stays valid, since nothing is added to keys after the first
            // loop.
            if (found != keys.end()) pointing.push_back({r.index(), &found->second});
        }
        if (pointing.empty() || entity->index() >= records_.size()) continue;
        const auto& records = records_[entity->index()];
        for (const auto* list : {&records.inserted, &records.updated, &records.deleted}) {
            for (const auto& o : *list) {
                if (!o->hasChanges() || taken.count(o.get())) continue;
                auto& snapshot = ManagedObjectAccess::snapshot(*o);
                const bool points = std::any_of(pointing.begin(), pointing.end(), [&](const auto& p) {
                    const auto [r, targets] = p;
                    return targets->count(ManagedObjectAccess::toOneKey(*o, r)) ||
                           (snapshot && r < snapshot->toOne.size() && targets->count(snapshot->toOne[r]));
                });
                if (points && taken.insert(o.get()).second) out.push_back(o);
            }
        }
    }
    return out;
}

namespace {

void eraseFrom(std::vector<std::shared_ptr<NSManagedObject>>& list, const NSManagedObject* o) {
    list.erase(std::remove_if(list.begin(), list.end(), [o](const auto& m) { return m.get() == o; }), list.end());
}

// Removes the objects from a list in one pass, keeping the order of the others.
void eraseFrom(std::vector<std::shared_ptr<NSManagedObject>>& list,
               const std::unordered_set<const NSManagedObject*>& leaving) {
    if (leaving.empty()) return;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& m) { return leaving.count(m.get()) > 0; }),
               list.end());
}

// Copies the to-one keys in slot order, so two such lists from one object can be compared position
// by position. A position that belongs to a to-many relationship is included to keep the indexes
// aligned.
std::vector<int64_t> toOneKeys(NSManagedObject& o) {
    std::vector<int64_t> keys;
    for (const auto& slot : ManagedObjectAccess::slots(o)) keys.push_back(slot.toOne);
    return keys;
}

}  // namespace

// Takes the given changes out of the context and returns them, leaving the objects as last saved,
// so that other work can be saved without them. restoreChanges puts them back. Objects that are
// null, foreign or unchanged are skipped, and so is a repeated one, which no longer has changes on
// its second turn.
NSManagedObjectContext::SetAsideChanges NSManagedObjectContext::setAsideChanges(
    const std::vector<std::shared_ptr<NSManagedObject>>& objects) {
    assertOwnQueue(type_);
    SetAsideChanges aside;
    // Taken out of the lists of changed objects together, after the loop:
    // many objects set aside at once cost one pass over each list.
    std::unordered_map<size_t, std::unordered_set<const NSManagedObject*>> leaving;
    for (const auto& o : objects) {
        if (!o || !owns(*o) || !o->hasChanges()) continue;
        auto& records = records_[o->entity().index()];
        leaving[o->entity().index()].insert(o.get());
        SetAsideChanges::Entry entry;
        // The entry's shared reference keeps the object alive. For an inserted object this matters
        // most, since it leaves both the registry and the inserted list.
        entry.object = o;
        const State state = ManagedObjectAccess::state(*o);
        if (state == State::Inserted) {
            entry.inserted = true;
            // Once out of the registry, the object is not reached by dropRelationshipCaches below,
            // so its to-many sets stay with it. They exist nowhere else.
            forget(*o);
            ManagedObjectAccess::setState(*o, State::Detached);
            --records.insertedCount;
        } else {
            entry.deleted = state == State::Deleted;
            // The changed values are copied before restore() overwrites them, and the saved ones
            // after it. Both are needed later: comparing the saved copy with the object tells
            // restoreChanges which fields someone has changed in the meantime.
            entry.values = ManagedObjectAccess::values(*o);
            entry.toOne = toOneKeys(*o);
            restore(*o);
            entry.savedValues = ManagedObjectAccess::values(*o);
            entry.savedToOne = toOneKeys(*o);
            ManagedObjectAccess::setState(*o, State::Clean);
            // Only the count for the present state goes down. An object updated before its
            // deletion was already taken off the updated count by deleteOne, even though it may
            // still be in that list, which is why all three lists are cleaned below.
            --(entry.deleted ? records.deletedCount : records.updatedCount);
        }
        aside.entries.push_back(std::move(entry));
    }
    for (const auto& [entity, objectsLeaving] : leaving) {
        auto& records = records_[entity];
        eraseFrom(records.inserted, objectsLeaving);
        eraseFrom(records.updated, objectsLeaving);
        eraseFrom(records.deleted, objectsLeaving);
    }
    if (!aside.empty()) {
        resetChangedMembers();
        dropRelationshipCaches();
    }
    return aside;
}

// Puts set-aside changes back over whatever the objects hold now. Inserted objects return
// first-hand, updated ones are merged field by field, and deletions are run again at the end. An
// entry whose object no longer fits its expected state is left out.
void NSManagedObjectContext::restoreChanges(SetAsideChanges changes) {
    assertOwnQueue(type_);
    std::vector<std::shared_ptr<NSManagedObject>> toDelete;
    for (auto& entry : changes.entries) {
        NSManagedObject& o = *entry.object;
        // The owner is compared directly instead of through owns(), which would refuse the
        // detached inserted objects that are to be taken back.
        if (ManagedObjectAccess::owner(o).get() != this) continue;
        auto& records = records_[o.entity().index()];
        if (entry.inserted) {
            if (ManagedObjectAccess::state(o) != State::Detached) continue;
            // The object comes back under the key it had before, so links that other objects
            // stored to it resolve again.
            records.registry.insert(ManagedObjectAccess::key(o), &o);
            ManagedObjectAccess::setState(o, State::Inserted);
            records.inserted.push_back(entry.object);
            ++records.insertedCount;
            continue;
        }
        const State state = ManagedObjectAccess::state(o);
        if (state != State::Clean && state != State::Updated) continue;
        if (entry.deleted) {
            toDelete.push_back(entry.object);
            continue;
        }
        // Only what nobody changed since it was set aside takes the set-aside value.
        willChange(o);
        auto& values = ManagedObjectAccess::values(o);
        // With a saved value of 5 and a set-aside value of 8, an object that still holds 5 becomes
        // 8. If it has been changed to 6 since, it keeps 6. The to-one keys below follow the same
        // rule.
        for (size_t i = 0; i < values.size() && i < entry.values.size(); ++i)
            if (values[i] == entry.savedValues[i]) values[i] = std::move(entry.values[i]);
        const auto slots = ManagedObjectAccess::slots(o);
        for (size_t i = 0; i < slots.size() && i < entry.toOne.size(); ++i)
            if (slots[i].toOne == entry.savedToOne[i]) slots[i].toOne = entry.toOne[i];
    }
    // The fields above were written directly, without noteValue or noteToOne, so the indexes of
    // changes and the kept highest values are discarded rather than trusted.
    resetChangedMembers();
    dropRelationshipCaches();
    // Deletions wait until the other objects and links are back and the caches are empty, so
    // cascade and nullify rules work on the restored relationships.
    for (const auto& o : toDelete) deleteObject(o);
}

// Looks in memory only and never reads the store, so null means the object is not registered, not
// that it does not exist.
std::shared_ptr<NSManagedObject> NSManagedObjectContext::objectRegisteredForID(
    const NSManagedObjectID& objectID) const {
    assertOwnQueue(type_);
    if (objectID.isNull()) return nullptr;
    // The lookup uses only the entity's index and the key, which could match an unrelated object
    // when the identifier comes from another model. The comparison of descriptions below rules
    // that out.
    auto object = registered(*objectID.entity, objectID.primaryKey);
    // An identifier of another model answers nothing.
    return object && &object->entity() == objectID.entity ? object : nullptr;
}

void NSManagedObjectContext::refreshObject(const std::shared_ptr<NSManagedObject>& object, bool mergeChanges) {
    refreshObjects({object}, mergeChanges);
}

// Turns objects back into faults so their stored rows are read again. Without merging, unsaved
// updates are lost; with it, the fields an updated object changed are laid over the new row.
// Inserted and deleted objects are skipped, as they have no row to go back to or are on their way
// out.
void NSManagedObjectContext::refreshObjects(const std::vector<std::shared_ptr<NSManagedObject>>& objects,
                                            bool mergeChanges) {
    assertOwnQueue(type_);
    // Faults of one entity share a batch of at most this many keys, so that
    // touching one of them reads a bounded number of rows.
    constexpr size_t kBatch = 512;
    std::unordered_map<size_t, std::shared_ptr<FaultBatch>> batches;
    // Sets dropped from the objects, released once every object is a fault.
    std::vector<std::unique_ptr<ToMany>> dropped;
    bool refreshed = false, hadChanges = false;
    for (const auto& object : objects) {
        if (!object || !owns(*object)) continue;
        NSManagedObject& o = *object;
        const State state = ManagedObjectAccess::state(o);
        if (state != State::Clean && state != State::Updated) continue;
        refreshed = true;
        // A clean object has nothing to merge, so it becomes a plain fault even when merging is
        // asked for.
        const bool merging = mergeChanges && state == State::Updated;
        // What the object changed, put back over its stored row below.
        std::vector<Value> values, savedValues;
        std::vector<int64_t> toOne, savedToOne;
        if (state == State::Updated) {
            hadChanges = true;
            if (merging) {
                // The changed and the saved values are copied on either side of restore(), as
                // comparing them is the only way to tell later which fields the object itself
                // changed.
                values = ManagedObjectAccess::values(o);
                toOne = toOneKeys(o);
            }
            restore(o);
            if (merging) {
                savedValues = ManagedObjectAccess::values(o);
                savedToOne = toOneKeys(o);
            }
            ManagedObjectAccess::setState(o, State::Clean);
            auto& records = records_[o.entity().index()];
            eraseFrom(records.updated, &o);
            --records.updatedCount;
        }
        // Sets are read again, except a merged set whose own changes are kept.
        for (auto& slot : ManagedObjectAccess::slotsIfAny(o))
            if (slot.toMany && !(merging && slot.toMany->dirty)) dropped.push_back(std::move(slot.toMany));
        if (!merging) {
            auto& batch = batches[o.entity().index()];
            // A full batch is left to the objects that share it and a new one is started. For 1000
            // clean objects of one entity this gives batches of 512 and 488 keys.
            if (!batch || batch->keys.size() >= kBatch) batch = std::make_shared<FaultBatch>();
            batch->keys.push_back(ManagedObjectAccess::key(o));
            ManagedObjectAccess::setFault(o, batch);
            continue;
        }
        // The stored row now, as the saved state, with the changes over it.
        auto own = std::make_shared<FaultBatch>();
        own->keys.push_back(ManagedObjectAccess::key(o));
        ManagedObjectAccess::setFault(o, own);
        // Comes after the fault is set and before the changes are laid over it, so the snapshot
        // holds the stored row and a rollback returns to that, not to the values from before the
        // refresh.
        willChange(o);
        auto& current = ManagedObjectAccess::values(o);
        // Here the object's own change wins. Saved 5, changed to 8 and stored now as 6 gives 8; an
        // attribute the object never changed, still 5 in both copies, takes the stored 6.
        for (size_t i = 0; i < current.size() && i < values.size(); ++i)
            if (!(values[i] == savedValues[i])) current[i] = std::move(values[i]);
        const auto slots = ManagedObjectAccess::slots(o);
        for (size_t i = 0; i < slots.size() && i < toOne.size(); ++i)
            if (toOne[i] != savedToOne[i]) slots[i].toOne = toOne[i];
        auto& snapshot = ManagedObjectAccess::snapshot(o);
        // The store may already hold the very values the object had changed. Then nothing is left
        // to save, and the bookkeeping that willChange did is undone so the object does not count
        // as updated. A dirty set is still a change, so it prevents this.
        const bool unchanged = snapshot && snapshot->values == current && snapshot->toOne == toOneKeys(o) &&
                               std::none_of(slots.begin(), slots.end(),
                                            [](const auto& slot) { return slot.toMany && slot.toMany->dirty; });
        if (unchanged) {
            snapshot.reset();
            ManagedObjectAccess::setState(o, State::Clean);
            auto& records = records_[o.entity().index()];
            eraseFrom(records.updated, &o);
            --records.updatedCount;
        }
    }
    if (!refreshed) return;
    resetChangedMembers();
    // Dropped changes of to-one relationships show in the sets of other objects.
    if (hadChanges) dropRelationshipCaches();
}

// Empties the to-many sets of registered objects so that members() builds them again from current
// links. The collected sets are declared after the list of live objects and are therefore released
// first, while that list still holds the objects being walked.
void NSManagedObjectContext::dropRelationshipCaches() {
    std::vector<std::shared_ptr<NSManagedObject>> alive;
    for (auto& records : records_)
        for (NSManagedObject* raw : records.registry.all())
            if (auto o = raw->weak_from_this().lock()) alive.push_back(std::move(o));
    // Dropping a cache may let objects go, which edits the registry: the
    // objects are collected first and their caches emptied afterwards.
    std::vector<std::unique_ptr<ToMany>> dropped;
    for (auto& o : alive) {
        // An inserted object's sets are nowhere else: they are kept.
        if (ManagedObjectAccess::state(*o) == State::Inserted) continue;
        for (auto& slot : ManagedObjectAccess::slotsIfAny(*o))
            if (slot.toMany) dropped.push_back(std::move(slot.toMany));
    }
}

// ---- relationships ----

std::shared_ptr<NSManagedObject> NSManagedObjectContext::resolveToOne(const NSManagedObject& o,
                                                                      const NSRelationshipDescription& r) {
    const int64_t key = ManagedObjectAccess::toOneKey(o, r.index());
    // Key 0 means that the link is empty; setToOne stores it when the target is null.
    if (!key) return nullptr;
    const NSEntityDescription& destination = *r.destinationEntity();
    auto target = registered(destination, key);
    if (!target) {
        if (records_.empty()) return nullptr;
        target = ContextFetcher(*this).loadByKey(destination, key);
    }
    if (target && ManagedObjectAccess::state(*target) == State::Deleted) return nullptr;
    return target;
}

// Returns the members of a to-many relationship, loading them on the first call. With an inverse
// it joins stored rows with unsaved links; without one it reads the linked rows. The reference
// points into the object's own cache, so it lasts only until that set is changed or dropped.
const std::vector<std::shared_ptr<NSManagedObject>>& NSManagedObjectContext::members(
    NSManagedObject& o, const NSRelationshipDescription& r) {
    ToMany& set = toManySlot(o, r.index());
    if (set.loaded) return set.objects;
    std::vector<std::shared_ptr<NSManagedObject>> found;
    const int64_t key = ManagedObjectAccess::key(o);
    const NSEntityDescription& destination = *r.destinationEntity();
    // An inserted object has no stored members, so it skips the read and its set is simply marked
    // as loaded.
    if (ManagedObjectAccess::state(o) != State::Inserted && !records_.empty()) {
        const NSRelationshipDescription* inverse = r.inverseRelationship();
        if (inverse) {
            std::unordered_set<const NSManagedObject*> seen;
            for (auto& m : ContextFetcher(*this).loadReferencing(destination, *inverse, key)) {
                // A changed member may point elsewhere now; only its current link counts.
                if (ManagedObjectAccess::state(*m) == State::Deleted ||
                    ManagedObjectAccess::toOneKey(*m, inverse->index()) != key)
                    continue;
                // Remembers the members found through stored rows, since a changed object that
                // still points at this owner also turns up in the index below and would be listed
                // twice.
                seen.insert(m.get());
                found.push_back(std::move(m));
            }
            // Changed members are looked up by the key they point at, not by
            // walking every changed object of a large transaction.
            auto& index = records_[destination.index()].changedMembers;
            // The index is built from the live changes on first need after a reset. It supplies
            // members whose stored row names another owner: an object stored under 5 and moved to
            // 7 is rejected above for 5 and found here for 7.
            if (!index.built()) index.rebuild(liveChanged(destination.index()));
            for (NSManagedObject* m : index.membersOf(inverse->index(), key))
                if (!seen.count(m)) found.push_back(m->shared_from_this());
        } else {
            for (auto& m : ContextFetcher(*this).loadLinked(o.entity(), r, key))
                if (ManagedObjectAccess::state(*m) != State::Deleted) found.push_back(std::move(m));
        }
    }
    // Loading may have made objects that edit other caches, never this one.
    ToMany& loaded = toManySlot(o, r.index());
    loaded.objects = std::move(found);
    loaded.loaded = true;
    return loaded.objects;
}

// Sorts the objects into those whose members can be read straight from stored rows, grouped by
// relationship, and those that must go through memory, which are handed to inMemory with their
// place. Null or foreign objects and those lacking the named relationship or attribute are dropped
// without a call.
std::vector<NSManagedObjectContext::StoredMembers> NSManagedObjectContext::storedMembersOf(
    size_t count, const ObjectAt& objectAt, const std::string& name, const std::string& attribute,
    const std::function<void(size_t, NSManagedObject&, const NSRelationshipDescription&, size_t)>& inMemory) {
    std::vector<StoredMembers> groups;
    for (size_t i = 0; i < count; ++i) {
        NSManagedObject* const o = objectAt(i);
        if (!o || !owns(*o)) continue;
        const auto* r = o->entity().relationshipNamed(name);
        if (!r || !r->isToMany()) continue;
        const NSEntityDescription& destination = *r->destinationEntity();
        const auto* a = destination.attributeNamed(attribute);
        if (!a) continue;
        const auto& changes = records_[destination.index()];
        const auto* slot = ManagedObjectAccess::slotIfAny(*o, r->index());
        // Only clean stored members can be read past the relationship: with
        // changes pending, or a relationship already in memory, it decides.
        if (!r->inverseRelationship() || ManagedObjectAccess::state(*o) != State::Clean ||
            changes.insertedCount + changes.updatedCount + changes.deletedCount > 0 ||
            (slot && slot->toMany && slot->toMany->loaded)) {
            inMemory(i, *o, *r, *destination.attributeIndex(attribute));
            continue;
        }
        auto group =
            std::find_if(groups.begin(), groups.end(), [&](const StoredMembers& g) { return g.relationship == r; });
        if (group == groups.end()) {
            // Sized once for the objects left: a list's objects mostly share one relationship.
            group = groups.insert(groups.end(), StoredMembers{r, a, {}});
            group->owners.reserve(count - i);
        }
        // The place is stored with the key, so rows found by owner key can be led back to
        // positions in the caller's list.
        group->owners.add(ManagedObjectAccess::key(*o), i);
    }
    // Sealing comes after the last add and before the callers ask for keys or places.
    for (auto& group : groups) group.owners.seal();
    return groups;
}

// Gives, for each object, the related members whose attribute equals one of the values. Results
// line up with the input by position, and an object that does not qualify gets an empty list.
// Unsaved state is respected because storedMembersOf sends those owners through members().
std::vector<std::vector<std::shared_ptr<NSManagedObject>>> NSManagedObjectContext::membersMatching(
    const std::vector<std::shared_ptr<NSManagedObject>>& objects, const std::string& name, const std::string& attribute,
    const std::vector<Value>& values) {
    assertOwnQueue(type_);
    std::vector<std::vector<std::shared_ptr<NSManagedObject>>> result(objects.size());
    if (records_.empty() || values.empty()) return result;
    auto groups = storedMembersOf(objects.size(), [&](size_t at) { return objects[at].get(); }, name, attribute,
                                  [&](size_t place, NSManagedObject& o, const NSRelationshipDescription& r, size_t index) {
                                      for (const auto& m : members(o, r)) {
                                          const Value& v = ManagedObjectAccess::value(*m, index);
                                          if (std::find(values.begin(), values.end(), v) != values.end())
                                              result[place].push_back(m);
                                      }
                                  });
    for (auto& group : groups) {
        const NSRelationshipDescription& inverse = *group.relationship->inverseRelationship();
        const NSEntityDescription& destination = *group.relationship->destinationEntity();
        auto rows = ContextFetcher(*this).loadReferencingMany(destination, inverse, group.owners.keys(),
                                                              group.attribute, values);
        // Each list is sized once before it is filled: a vault's worth of small
        // lists would otherwise grow by reallocation, row by row.
        std::vector<uint32_t> ownerOfRow(rows.size(), OwnerPlaces::kNone);
        std::vector<size_t> counts(objects.size(), 0);
        for (size_t k = 0; k < rows.size(); ++k) {
            const auto& [owner, m] = rows[k];
            // A loaded member may be an object that was already in memory with another link than
            // its row has. It counts only when the object and the row name the same owner.
            if (ManagedObjectAccess::toOneKey(*m, inverse.index()) != owner) continue;
            ownerOfRow[k] = group.owners.indexOf(owner);
            if (ownerOfRow[k] == OwnerPlaces::kNone) continue;
            // An owner that was passed in more than once has several places, and each of them gets
            // its own copy of the member.
            for (size_t place : group.owners.placesAt(ownerOfRow[k])) ++counts[place];
        }
        for (size_t place = 0; place < counts.size(); ++place)
            if (counts[place]) result[place].reserve(result[place].size() + counts[place]);
        for (size_t k = 0; k < rows.size(); ++k)
            if (ownerOfRow[k] != OwnerPlaces::kNone)
                for (size_t place : group.owners.placesAt(ownerOfRow[k])) result[place].push_back(rows[k].second);
    }
    return result;
}

// Adapts a list of shared pointers to the form that asks for objects by position. The lambda
// refers to the caller's list and is used only during the call.
std::vector<bool> NSManagedObjectContext::visitStoredMembersMatching(
    const std::vector<std::shared_ptr<NSManagedObject>>& objects, const std::string& name, const std::string& attribute,
    const std::vector<Value>& values, const std::vector<std::string>& columns, const StoredMemberVisitor& visit) {
    return visitStoredMembersMatching(
        objects.size(), [&](size_t place) { return objects[place].get(); }, name, attribute, values, columns, visit);
}

// Hands matching stored member rows to the visitor without making objects. The result tells, by
// place, whether the stored rows gave the full answer: true with no visit means no match, while
// false means the caller has to read that object's members another way.
std::vector<bool> NSManagedObjectContext::visitStoredMembersMatching(size_t count, const ObjectAt& objectAt,
                                                                     const std::string& name,
                                                                     const std::string& attribute,
                                                                     const std::vector<Value>& values,
                                                                     const std::vector<std::string>& columns,
                                                                     const StoredMemberVisitor& visit) {
    assertOwnQueue(type_);
    std::vector<bool> visited(count, false);
    if (records_.empty() || !coordinator_ || !coordinator_->store()) return visited;
    // The callback does nothing, so owners that need their members from memory keep false in the
    // result.
    auto groups = storedMembersOf(count, objectAt, name, attribute,
                                  [](size_t, NSManagedObject&, const NSRelationshipDescription&, size_t) {});
    for (auto& group : groups) {
        const NSRelationshipDescription& inverse = *group.relationship->inverseRelationship();
        const NSEntityDescription& destination = *group.relationship->destinationEntity();
        // Only the model's attribute names reach the SQL.
        std::string selected;
        bool known = true;
        for (const auto& column : columns) {
            const auto* a = destination.attributeNamed(column);
            if (!a) {
                known = false;
                break;
            }
            selected += (selected.empty() ? "t0." : ", t0.") + SQLiteSchema::quote(a->name());
        }
        // An unknown column leaves only this group unread. Relationships with other destinations
        // can still succeed, since the columns are checked against each destination separately.
        if (!known || selected.empty()) continue;
        const bool read = ContextFetcher(*this).visitReferencingMany(
            destination, inverse, group.owners.keys(), group.attribute, values, selected,
            [&](int64_t owner, sqlite3_stmt* st) {
                const auto places = group.owners.placesOf(owner);
                if (places.empty()) return;
                // The row is wrapped once and shown to each place that the owner has.
                const StoredRow row(st);
                for (size_t place : places) visit(place, row);
            });
        if (!read) continue;  // a failed query leaves its objects to the caller's other path
        // Places are marked after the whole query has succeeded, and owners without any row are
        // included.
        for (size_t place : group.owners.allPlaces()) visited[place] = true;
    }
    return visited;
}

// Passes the stored rows of an entity to the visitor. It refuses with false while the entity has
// any pending insert, update or deletion, because the rows would then differ from what the context
// shows. Unknown names and an empty column list are refused before anything is read.
bool NSManagedObjectContext::visitStoredRows(const std::string& entityName, const std::vector<std::string>& columns,
                                             const StoredRowVisitor& visit) {
    assertOwnQueue(type_);
    if (records_.empty() || !coordinator_ || !coordinator_->store()) return false;
    const NSEntityDescription* entity = coordinator_->managedObjectModel()->entityNamed(entityName);
    if (!entity) return false;
    const auto& changes = records_[entity->index()];
    if (changes.insertedCount + changes.updatedCount + changes.deletedCount > 0) return false;
    // Only the model's attribute names reach the SQL.
    std::string selected;
    for (const auto& column : columns) {
        const auto* a = entity->attributeNamed(column);
        if (!a) return false;
        selected += (selected.empty() ? "t0." : ", t0.") + SQLiteSchema::quote(a->name());
    }
    if (selected.empty()) return false;
    Error error;
    const bool read = ContextFetcher(*this).visitStoredRows(
        *entity, selected, [&](sqlite3_stmt* st) { visit(StoredRow(st)); }, &error);
    if (!read) DDLogError("Could not read the stored rows of {}: {}", entityName, error.localizedDescription());
    return read;
}

// Reads rows whose attribute equals one of the values, optionally with columns from one to-one
// target. Unlike visitStoredRows it does not refuse when changes are pending; it passes the
// context on to the reader. Names are resolved to attribute indexes first, so a wrong name gives
// false before any visit.
bool NSManagedObjectContext::visitRowsMatching(const std::string& entityName, const std::string& attribute,
                                               const std::vector<Value>& values, const std::vector<std::string>& columns,
                                               const std::string& relationship,
                                               const std::vector<std::string>& relatedColumns,
                                               const MatchingRowVisitor& visit) {
    assertOwnQueue(type_);
    if (records_.empty() || !coordinator_ || !coordinator_->store()) return false;
    const NSEntityDescription* entity = coordinator_->managedObjectModel()->entityNamed(entityName);
    const NSAttributeDescription* filter = entity ? entity->attributeNamed(attribute) : nullptr;
    if (!filter) return false;
    const NSRelationshipDescription* toOne = nullptr;
    // An empty relationship name means no related row is wanted, and relatedColumns is then
    // ignored.
    if (!relationship.empty()) {
        toOne = entity->relationshipNamed(relationship);
        if (!toOne || toOne->isToMany()) return false;
    }
    // Only the model's attribute names reach the SQL.
    auto indexes = [](const NSEntityDescription& of, const std::vector<std::string>& names,
                      std::vector<size_t>& out) {
        for (const auto& name : names) {
            const auto index = of.attributeIndex(name);
            if (!index) return false;
            out.push_back(*index);
        }
        return true;
    };
    std::vector<size_t> selected, related;
    if (!indexes(*entity, columns, selected) ||
        (toOne && !indexes(*toOne->destinationEntity(), relatedColumns, related)))
        return false;
    Error error;
    const bool read = MatchingRows(*this).visit(*entity, *filter, values, selected, toOne, related, visit, &error);
    if (!read) DDLogError("Could not read the rows of {}: {}", entityName, error.localizedDescription());
    return read;
}

// Prepares a read that is split into parts and returns the object that carries it. Null means it
// was not started: there is no store, a name is unknown, the relationship is to-many, or the
// entity has inserted or updated objects that stored rows would not show.
std::unique_ptr<MatchingRowsInParts> NSManagedObjectContext::startReadingStoredRowsMatchingInParts(
    const std::string& entityName, const std::string& attribute, const std::vector<Value>& values,
    const std::vector<std::string>& columns, const std::string& relationship, size_t parts, PartRowVisitor visit) {
    assertOwnQueue(type_);
    if (records_.empty() || !coordinator_ || !coordinator_->store()) return nullptr;
    const NSEntityDescription* entity = coordinator_->managedObjectModel()->entityNamed(entityName);
    const NSAttributeDescription* filter = entity ? entity->attributeNamed(attribute) : nullptr;
    if (!filter || !liveChanged(entity->index()).empty()) return nullptr;
    const NSRelationshipDescription* toOne = nullptr;
    if (!relationship.empty()) {
        toOne = entity->relationshipNamed(relationship);
        if (!toOne || toOne->isToMany()) return nullptr;
    }
    // Only the model's attribute names reach the SQL.
    std::vector<size_t> selected;
    for (const auto& name : columns) {
        const auto index = entity->attributeIndex(name);
        if (!index) return nullptr;
        selected.push_back(*index);
    }
    return std::make_unique<MatchingRowsInParts>(*this, *entity, *filter, values, selected, toOne, parts,
                                                 std::move(visit));
}

// Fills the to-many sets of many owners with one load per relationship, so later calls to
// members() find them loaded. Owners that do not qualify are skipped and still load on their own.
// False means that at least one of the loads failed.
bool NSManagedObjectContext::prefetchMembers(const std::vector<std::shared_ptr<NSManagedObject>>& objects,
                                             const std::string& name) {
    assertOwnQueue(type_);
    if (records_.empty()) return true;
    // The owners whose members are exactly the stored rows that point at them, by relationship.
    std::vector<std::pair<const NSRelationshipDescription*, std::unordered_map<int64_t, NSManagedObject*>>> groups;
    for (const auto& o : objects) {
        if (!o || !owns(*o) || ManagedObjectAccess::state(*o) != State::Clean) continue;
        const auto* r = o->entity().relationshipNamed(name);
        if (!r || !r->isToMany() || !r->inverseRelationship()) continue;
        const auto& changes = records_[r->destinationEntity()->index()];
        // With changes pending among the possible members, the stored rows are not the whole
        // answer, so the owner is left to members(), which takes unsaved links into account.
        if (changes.insertedCount + changes.updatedCount + changes.deletedCount > 0) continue;
        const auto* slot = ManagedObjectAccess::slotIfAny(*o, r->index());
        if (slot && slot->toMany && slot->toMany->loaded) continue;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == r; });
        if (group == groups.end()) group = groups.insert(groups.end(), {r, {}});
        // Raw pointers are enough here, because the caller's list keeps the owners alive. A
        // repeated owner has the same key and is entered once.
        group->second.emplace(ManagedObjectAccess::key(*o), o.get());
    }
    bool allRead = true;
    for (auto& [r, owners] : groups) {
        const NSRelationshipDescription& inverse = *r->inverseRelationship();
        std::vector<int64_t> keys;
        keys.reserve(owners.size());
        for (const auto& [key, owner] : owners) keys.push_back(key);
        bool complete = false;
        auto rows = ContextFetcher(*this).loadReferencingMany(*r->destinationEntity(), inverse, keys, nullptr, {},
                                                              &complete);
        // After a failed query (logged) no owner is marked read: each reads its members when touched.
        if (!complete) {
            allRead = false;
            continue;
        }
        std::unordered_map<int64_t, std::vector<std::shared_ptr<NSManagedObject>>> found;
        for (auto& [owner, m] : rows)
            if (ManagedObjectAccess::toOneKey(*m, inverse.index()) == owner) found[owner].push_back(std::move(m));
        // Walks the owners rather than the rows, so an owner without any member is also marked as
        // loaded, with an empty set, and does not query the store again.
        for (auto& [key, owner] : owners) {
            ToMany& set = toManySlot(*owner, r->index());
            if (set.loaded) continue;
            auto members = found.find(key);
            if (members != found.end()) set.objects = std::move(members->second);
            set.loaded = true;
        }
    }
    return allRead;
}

// The one place where a link with an inverse is changed; addMember and removeMember come here too.
// All checks precede the first write, so false means nothing was changed. The owner of an affected
// to-many set is not marked as updated, since the link is kept in the to-one key alone.
bool NSManagedObjectContext::setToOne(NSManagedObject& o, const NSRelationshipDescription& r,
                                      const std::shared_ptr<NSManagedObject>& target) {
    if (!owns(o) || ManagedObjectAccess::state(o) == State::Deleted) return false;
    if (target) {
        if (!owns(*target) || ManagedObjectAccess::state(*target) == State::Deleted) return false;
        if (&target->entity() != r.destinationEntity()) return false;
    }
    const int64_t newKey = target ? ManagedObjectAccess::key(*target) : 0;
    const int64_t oldKey = ManagedObjectAccess::toOneKey(o, r.index());
    // Setting the same target again succeeds without a snapshot, so the object does not become
    // updated for nothing.
    if (newKey == oldKey) return true;
    auto self = o.shared_from_this();
    const NSRelationshipDescription* inverse = r.inverseRelationship();
    if (inverse) {
        if (oldKey) {
            if (inverse->isToMany()) {
                // An old owner not in memory reads its members afresh later.
                if (auto old = registered(*r.destinationEntity(), oldKey)) removeFromLoaded(*old, inverse->index(), &o);
            } else if (auto old = resolveToOne(o, r)) {
                if (ManagedObjectAccess::toOneKey(*old, inverse->index()) == ManagedObjectAccess::key(o)) {
                    willChange(*old);
                    ManagedObjectAccess::slots(*old)[inverse->index()].toOne = 0;
                }
            }
        }
        if (target) {
            if (inverse->isToMany()) {
                addToLoaded(*target, inverse->index(), self);
            } else {
                // One-to-one: the target's previous partner loses it.
                if (auto previous = resolveToOne(*target, *inverse); previous && previous.get() != &o) {
                    willChange(*previous);
                    ManagedObjectAccess::slots(*previous)[r.index()].toOne = 0;
                }
                willChange(*target);
                ManagedObjectAccess::slots(*target)[inverse->index()].toOne = ManagedObjectAccess::key(o);
                noteToOne(*target);
            }
        }
    }
    willChange(o);
    ManagedObjectAccess::slots(o)[r.index()].toOne = newKey;
    noteToOne(o);
    return true;
}

// With an inverse, membership is the member's own to-one key, so the call becomes setToOne on the
// member and the owner is not marked as changed. Without one, the owner's set is the only record
// of the link and is marked dirty. Adding a present member succeeds and changes nothing.
bool NSManagedObjectContext::addMember(NSManagedObject& o, const NSRelationshipDescription& r,
                                       const std::shared_ptr<NSManagedObject>& member) {
    if (!member || !owns(o) || !owns(*member) || ManagedObjectAccess::state(o) == State::Deleted ||
        ManagedObjectAccess::state(*member) == State::Deleted || &member->entity() != r.destinationEntity())
        return false;
    if (const NSRelationshipDescription* inverse = r.inverseRelationship())
        return setToOne(*member, *inverse, o.shared_from_this());
    // The set is loaded before it is added to; otherwise the new member alone would stand for the
    // whole relationship.
    auto& list = members(o, r);
    if (std::find(list.begin(), list.end(), member) != list.end()) return true;
    willChange(o);
    ToMany& set = toManySlot(o, r.index());
    set.objects.push_back(member);
    set.dirty = true;
    return true;
}

// Succeeds when the object is not a member to begin with, so callers need not check first. With an
// inverse it clears the member's to-one key, and without one it edits the owner's set and marks it
// dirty.
bool NSManagedObjectContext::removeMember(NSManagedObject& o, const NSRelationshipDescription& r,
                                          const std::shared_ptr<NSManagedObject>& member) {
    if (!member || !owns(o) || ManagedObjectAccess::state(o) == State::Deleted) return false;
    if (const NSRelationshipDescription* inverse = r.inverseRelationship()) {
        if (ManagedObjectAccess::toOneKey(*member, inverse->index()) != ManagedObjectAccess::key(o) || !owns(*member))
            return true;
        return setToOne(*member, *inverse, nullptr);
    }
    auto& list = members(o, r);
    auto it = std::find(list.begin(), list.end(), member);
    if (it == list.end()) return true;
    willChange(o);
    ToMany& set = toManySlot(o, r.index());
    set.objects.erase(std::find(set.objects.begin(), set.objects.end(), member));
    set.dirty = true;
    return true;
}

// ---- deletion ----

void NSManagedObjectContext::deleteObject(const std::shared_ptr<NSManagedObject>& object) {
    assertOwnQueue(type_);
    if (!object || !owns(*object) || ManagedObjectAccess::state(*object) == State::Deleted) return;
    // Cascades are worked off from a list instead of by recursion, so long chains do not deepen
    // the stack. Cycles end because deleteOne returns at once for an object that is already
    // deleted or detached, even if it was queued twice.
    std::vector<std::shared_ptr<NSManagedObject>> pending{object};
    while (!pending.empty()) {
        // This reference keeps the object alive while deleteOne removes it from the sets and lists
        // that may have been its last owners.
        auto next = std::move(pending.back());
        pending.pop_back();
        deleteOne(*next, pending);
    }
}

// Applies the delete rules of each relationship while the object is still linked, adds cascade
// targets to pending and marks the object last. Its own keys are not cleared, so
// changesBelongingTo can still see where a deleted object points and a rollback finds them in
// place.
void NSManagedObjectContext::deleteOne(NSManagedObject& o, std::vector<std::shared_ptr<NSManagedObject>>& pending) {
    const State state = ManagedObjectAccess::state(o);
    if (state == State::Deleted || state == State::Detached || !owns(o)) return;
    // The object may hold a kept highest value.
    highestValues_.forgetEntity(o.entity().index());
    const int64_t key = ManagedObjectAccess::key(o);
    const NSEntityDescription& entity = o.entity();
    for (const auto& r : entity.relationships()) {
        const NSRelationshipDescription* inverse = r.inverseRelationship();
        if (!r.isToMany()) {
            if (!ManagedObjectAccess::toOneKey(o, r.index())) continue;
            if (r.deleteRule() == NSDeleteRule::Cascade) {
                if (auto target = resolveToOne(o, r)) pending.push_back(std::move(target));
            } else if (r.deleteRule() == NSDeleteRule::Nullify && inverse) {
                if (inverse->isToMany()) {
                    // Only a target in memory can have this object in a loaded set. One that is
                    // not registered will read its members later, so it is not loaded just for
                    // this.
                    if (auto target = registered(*r.destinationEntity(), ManagedObjectAccess::toOneKey(o, r.index())))
                        removeFromLoaded(*target, inverse->index(), &o);
                } else if (auto target = resolveToOne(o, r)) {
                    if (ManagedObjectAccess::toOneKey(*target, inverse->index()) == key) {
                        willChange(*target);
                        ManagedObjectAccess::slots(*target)[inverse->index()].toOne = 0;
                    }
                }
            }
            continue;
        }
        if (r.deleteRule() == NSDeleteRule::Cascade) {
            // Iterates over a copy that also holds references to the members, so the loop does not
            // depend on the cached set staying unchanged.
            for (const auto& m : std::vector(members(o, r))) pending.push_back(m);
        } else if (r.deleteRule() == NSDeleteRule::Nullify && inverse) {
            for (const auto& m : std::vector(members(o, r))) {
                if (ManagedObjectAccess::state(*m) == State::Deleted ||
                    ManagedObjectAccess::toOneKey(*m, inverse->index()) != key)
                    continue;
                // Marks the member as updated before its key is cleared, so the cleared link is
                // saved with the deletion and can be rolled back with it.
                willChange(*m);
                ManagedObjectAccess::slots(*m)[inverse->index()].toOne = 0;
            }
        }
    }
    // Link-table relationships of other objects that hold this one: their
    // rows go with it, and so does it from any set already read.
    if (coordinator_) {
        for (const auto& source : coordinator_->managedObjectModel()->entities()) {
            for (const auto& r : source->relationships()) {
                if (!SQLiteSchema::isLinked(r) || r.destinationEntity() != &entity) continue;
                for (NSManagedObject* raw : records_[source->index()].registry.all())
                    removeFromLoaded(*raw, r.index(), &o);
            }
        }
    }
    auto& records = records_[entity.index()];
    // A new object was never stored, so there is no row to delete: it is detached and forgotten.
    // Its entry stays in the inserted list, where the state filter hides it.
    if (state == State::Inserted) {
        forget(o);
        ManagedObjectAccess::setState(o, State::Detached);
        --records.insertedCount;
        return;
    }
    willChange(o);  // keeps the saved values for a rollback
    // After willChange the object counts as updated whether it was clean or updated before, so
    // taking one off is right in both cases. With an updated count of 0, a clean object brings it
    // to 1 and this back to 0.
    --records.updatedCount;
    ManagedObjectAccess::setState(o, State::Deleted);
    records.deleted.push_back(o.shared_from_this());
    ++records.deletedCount;
}

}  // namespace platform
