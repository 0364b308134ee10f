#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/ChangedMemberIndex.h"
#include "platform/coredata/ChangedValueIndex.h"
#include "platform/coredata/HighestValueWatches.h"
#include "platform/coredata/MatchingRows.h"
#include "platform/coredata/MatchingRowsInParts.h"
#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSManagedObject.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"
#include "platform/coredata/ObjectRegistry.h"
#include "platform/coredata/OwnerPlaces.h"
#include "platform/coredata/StoredRow.h"
#include "platform/foundation/Error.h"

namespace platform {

// MainQueue: the context belongs to the main queue (performBlock runs there).
// Confinement: the context belongs to the thread that uses it (temporary
// stacks); its blocks run at once on the caller's thread.
enum class NSManagedObjectContextConcurrencyType { Confinement, MainQueue };

// A scratch pad of stored objects over a coordinator: inserts, fetches,
// changes, deletions and the save that writes them all in one transaction.
// It holds one object per stored row (objects nobody holds are let go and
// read again when needed) and tracks the inserted, updated and deleted ones.
// Fetches and counts include unsaved changes. Not thread-safe: use a context
// on its queue (performBlock) or thread. Create with std::make_shared.
class NSManagedObjectContext : public std::enable_shared_from_this<NSManagedObjectContext> {
public:
    explicit NSManagedObjectContext(NSManagedObjectContextConcurrencyType type);
    ~NSManagedObjectContext();
    NSManagedObjectContext(const NSManagedObjectContext&) = delete;
    NSManagedObjectContext& operator=(const NSManagedObjectContext&) = delete;

    NSManagedObjectContextConcurrencyType concurrencyType() const { return type_; }

    // Sets the coordinator once, before any object is made.
    void setPersistentStoreCoordinator(std::shared_ptr<NSPersistentStoreCoordinator> coordinator);
    const std::shared_ptr<NSPersistentStoreCoordinator>& persistentStoreCoordinator() const { return coordinator_; }

    // Main-queue context: queues the block on the main queue (never runs it
    // inside the call). Confinement context: runs it now.
    void performBlock(std::function<void()> block);
    // Runs the block on the context's queue and returns when it has run: at
    // once on the main thread (or for a confinement context), otherwise queued
    // on the main queue while the caller waits (the main queue must be running).
    void performBlockAndWait(const std::function<void()>& block);

    // A new object of the entity, inserted and holding a permanent identifier;
    // nullptr when the model has no such entity or the context no coordinator.
    std::shared_ptr<NSManagedObject> insertNewObjectForEntityForName(const std::string& entityName);
    // Marks the object deleted and applies its relationships' delete rules
    // (cascading deletions, clearing inverses). An object inserted and not yet
    // saved simply goes away. From now on the object answers no context.
    // Objects of another context, or already deleted, are ignored.
    void deleteObject(const std::shared_ptr<NSManagedObject>& object);

    // The matching objects, sorted and limited as asked, unsaved changes
    // included. nullopt and an error for an unknown entity, a key path the
    // entity lacks, values of the wrong kind, or a store failure.
    std::optional<std::vector<std::shared_ptr<NSManagedObject>>> executeFetchRequest(const NSFetchRequest& request,
                                                                                     Error* error = nullptr);
    // The number of objects executeFetchRequest would answer, without making them.
    std::optional<size_t> countForFetchRequest(const NSFetchRequest& request, Error* error = nullptr);

    // The highest value of the number attribute `attribute` among the objects
    // that the request's entity and predicate match, unsaved changes included
    // (the request's sort and limit are not used): `highest` is nullopt when
    // no such object has a value. False and an error as for a fetch. For a
    // predicate over the entity's own attributes the answer is kept and
    // followed through this context's writes, so that asking again after
    // changes costs no pass over the unsaved objects; a deletion, save,
    // rollback or set-aside, or a write to the store by anyone else, makes the
    // next question read afresh.
    bool highestValue(const NSFetchRequest& request, const std::string& attribute, std::optional<double>& highest,
                      Error* error = nullptr);

    // For each given object, the members of its to-many relationship `name`
    // whose attribute `attribute` equals one of `values` (texts byte for byte),
    // in the relationship's order: what filtering the relationship would give,
    // read for all objects in a few queries that skip the other members, and
    // without reading the whole relationship. An object of another context,
    // or without such a relationship or attribute, gets an empty list.
    std::vector<std::vector<std::shared_ptr<NSManagedObject>>> membersMatching(
        const std::vector<std::shared_ptr<NSManagedObject>>& objects, const std::string& name,
        const std::string& attribute, const std::vector<Value>& values);

    // membersMatching without making objects, for objects whose members can
    // be read straight from the store (a clean stored object, no unsaved
    // change among objects of the members' entity, the relationship not held
    // in memory): `visit` gets the object's place and each matching member's
    // `columns` (attribute names of the members' entity, in that order), in
    // the relationship's order. Answers, by place, the objects read this way;
    // the others (other contexts, changes pending, unknown names, a failed
    // read) are not visited: the caller reads them through their relationship
    // (or membersMatching).
    using StoredMemberVisitor = std::function<void(size_t place, const StoredRow& row)>;
    std::vector<bool> visitStoredMembersMatching(const std::vector<std::shared_ptr<NSManagedObject>>& objects,
                                                 const std::string& name, const std::string& attribute,
                                                 const std::vector<Value>& values,
                                                 const std::vector<std::string>& columns,
                                                 const StoredMemberVisitor& visit);
    // The same for `count` objects, the one at each place given by `objectAt`
    // (null for none) and held by the caller meanwhile: no list of them is made.
    using ObjectAt = std::function<NSManagedObject*(size_t place)>;
    std::vector<bool> visitStoredMembersMatching(size_t count, const ObjectAt& objectAt, const std::string& name,
                                                 const std::string& attribute, const std::vector<Value>& values,
                                                 const std::vector<std::string>& columns,
                                                 const StoredMemberVisitor& visit);

    // Every object of the entity `entityName` read straight from the store
    // without making objects, for an entity without unsaved changes in this
    // context: `visit` gets each row's `columns` (attribute names of the
    // entity, in that order), in storage order. False, visiting nothing,
    // when the entity has unsaved changes, a name is unknown or there is no
    // store: the caller fetches the objects instead. False too when the query
    // fails (logged); rows visited before it stay visited.
    using StoredRowVisitor = std::function<void(const StoredRow& row)>;
    bool visitStoredRows(const std::string& entityName, const std::vector<std::string>& columns,
                         const StoredRowVisitor& visit);

    // The objects of `entityName` whose attribute `attribute` equals one of
    // `values`, exactly as a fetch of "attribute IN values" finds them now
    // (unsaved changes included) and in its order (primary keys ascending),
    // without making objects for the stored rows this context does not hold.
    // `visit` gets each one's key and `columns` (attribute names of the
    // entity, in that order) as they are now; with a to-one `relationship`
    // ("" for none), also what that relationship answers now: the
    // destination's key and `relatedColumns` (attribute names of the
    // destination), or key 0 and no row for none or a deleted one. False,
    // visiting nothing, when a name is unknown or there is no store; false
    // too when the query fails (logged): rows visited before it stay visited.
    using MatchingRowVisitor = std::function<void(const MatchingRows::Match& match)>;
    bool visitRowsMatching(const std::string& entityName, const std::string& attribute, const std::vector<Value>& values,
                           const std::vector<std::string>& columns, const std::string& relationship,
                           const std::vector<std::string>& relatedColumns, const MatchingRowVisitor& visit);

    // Starts reading the stored rows of `entityName` whose attribute
    // `attribute` equals one of `values`, as visitRowsMatching reads them when
    // this context holds no unsaved change of the entity, in the background
    // in up to `parts` parts side by side (MatchingRowsInParts): `visit` gets,
    // on each part's thread, the part's number and its rows in key order,
    // each with its key, the key its to-one `relationship` holds ("" for
    // none: 0) and `columns`. The context may go on reading meanwhile; a
    // commit before the finish fails the read. Null, starting nothing, when
    // the context holds a change of the entity,
    // a name is unknown or there is no store: the rows are then to be read
    // with visitRowsMatching, as they are when the read finishes false.
    using PartRowVisitor = MatchingRowsInParts::Visitor;
    std::unique_ptr<MatchingRowsInParts> startReadingStoredRowsMatchingInParts(
        const std::string& entityName, const std::string& attribute, const std::vector<Value>& values,
        const std::vector<std::string>& columns, const std::string& relationship, size_t parts,
        PartRowVisitor visit);

    // Reads the members of the to-many relationship `name` of every given
    // object at once (a few queries whatever their number) and keeps them with
    // it, so that touching the relationship later reads nothing: the same
    // members in the same order as reading it object by object. Objects whose
    // members the store alone does not decide (another context, unsaved
    // changes of the object or of the members' entity, the relationship held
    // in memory already, no such relationship) are left to read theirs when
    // touched. False when a query failed (logged): its objects are left too.
    bool prefetchMembers(const std::vector<std::shared_ptr<NSManagedObject>>& objects, const std::string& name);

    // What the store has been through so far (this connection's row changes
    // and other connections' commits): equal stamps mean no write reached the
    // store in between. nullopt without a store or when it cannot say.
    std::optional<HighestValueWatches::Stamp> storeStamp() const;

    bool hasChanges() const;
    std::vector<std::shared_ptr<NSManagedObject>> insertedObjects() const;
    std::vector<std::shared_ptr<NSManagedObject>> updatedObjects() const;
    std::vector<std::shared_ptr<NSManagedObject>> deletedObjects() const;

    // Writes every change in one SQLite transaction. On failure nothing of it
    // is written, the store keeps what it had, the context keeps its changes
    // and the error says why (validation: NSValidationMissingMandatoryPropertyError,
    // NSValidationRelationshipDeniedDeleteError; store: NSPersistentStoreSaveError
    // with the SQLite code). Without changes it does nothing and answers true.
    bool save(Error* error = nullptr);
    // save, with `beforeCommit` called once every change is written into the
    // open transaction and before it commits (other work can finish while
    // the changes are written). When it answers false with an error, the
    // transaction is rolled back: nothing of it is written and the context
    // keeps its changes, as for any failed save. It is not called when
    // there are no changes or when writing them fails first.
    bool save(Error* error, const std::function<bool(Error*)>& beforeCommit);
    // Drops every unsaved change: inserted objects go away, changed and
    // deleted ones get their saved values (and their context) back.
    void rollback();

    // The object of the row that this context holds in memory, or nullptr:
    // nothing is read from the store.
    std::shared_ptr<NSManagedObject> objectRegisteredForID(const NSManagedObjectID& objectID) const;

    // Brings a stored object up to its row in the store, for rows another
    // context wrote. Without `mergeChanges` its unsaved changes are dropped;
    // with it, each attribute and to-one relationship it changed keeps its
    // changed value and the others take the stored ones, which are now also
    // what a rollback brings back. Either way nothing it did not change is
    // left marked as changed, and its to-many relationships are read again
    // when next asked. Inserted, deleted and foreign objects are left alone.
    // Clean objects only read their row when next used: those refreshed
    // together read theirs in a few queries.
    void refreshObject(const std::shared_ptr<NSManagedObject>& object, bool mergeChanges);
    void refreshObjects(const std::vector<std::shared_ptr<NSManagedObject>>& objects, bool mergeChanges);

    // Unsaved changes taken out of a context by setAsideChanges; only
    // restoreChanges on the same context puts them back.
    struct SetAsideChanges {
        struct Entry {
            std::shared_ptr<NSManagedObject> object;
            bool inserted = false, deleted = false;
            std::vector<Value> values, savedValues;
            std::vector<int64_t> toOne, savedToOne;
        };
        std::vector<Entry> entries;
        bool empty() const { return entries.empty(); }
    };
    // The object, when it has unsaved changes, and the changed (inserted,
    // updated or deleted) objects whose to-one relationships point at it now
    // or as saved: the changes that belong to it.
    std::vector<std::shared_ptr<NSManagedObject>> changesBelongingTo(const std::shared_ptr<NSManagedObject>& object) const;
    // The same for many objects, in one pass over the changed objects.
    std::vector<std::shared_ptr<NSManagedObject>> changesBelongingTo(
        const std::vector<std::shared_ptr<NSManagedObject>>& objects) const;
    // Takes the unsaved changes of the objects out of the context, so that no
    // save writes them: inserted objects leave it (they answer no context),
    // changed and deleted ones get their saved values back. Objects of other
    // contexts or without changes are skipped.
    SetAsideChanges setAsideChanges(const std::vector<std::shared_ptr<NSManagedObject>>& objects);
    // Puts set-aside changes back as unsaved changes. A value changed again
    // since keeps its newer value; an object deleted since stays deleted.
    void restoreChanges(SetAsideChanges changes);

private:
    friend class NSManagedObject;
    friend class ContextFetcher;
    friend class MatchingRows;
    friend class MatchingRowsInParts;
    friend class SaveTransaction;

    // Per entity: the registered objects by primary key and the changed ones.
    // Change lists may hold objects whose state moved on; the counters do not.
    struct EntityRecords {
        ObjectRegistry registry;
        std::vector<std::shared_ptr<NSManagedObject>> inserted, updated, deleted;
        size_t insertedCount = 0, updatedCount = 0, deletedCount = 0;
        // The changed ones by the keys their to-one relationships hold.
        ChangedMemberIndex changedMembers;
        // The changed ones by the texts of the attributes fetches compare.
        ChangedValueIndex changedValues;
    };

    // Owners whose matching members are read from the store, by relationship.
    struct StoredMembers {
        const NSRelationshipDescription* relationship;
        const NSAttributeDescription* attribute;
        OwnerPlaces owners;  // the owners' places in the objects, by key
    };
    // Groups the objects whose to-many `name` can be read from the store;
    // `inMemory` gets the others that have it (place, object, relationship,
    // index of `attribute`).
    std::vector<StoredMembers> storedMembersOf(
        size_t count, const ObjectAt& objectAt, const std::string& name, const std::string& attribute,
        const std::function<void(size_t, NSManagedObject&, const NSRelationshipDescription&, size_t)>& inMemory);

    bool owns(const NSManagedObject& object) const;
    std::shared_ptr<NSManagedObject> registered(const NSEntityDescription& entity, int64_t key) const;
    void forget(const NSManagedObject& object);
    // Keeps the saved state of a clean object and marks it updated.
    void willChange(NSManagedObject& object);

    // Relationship work behind NSManagedObject's accessors.
    std::shared_ptr<NSManagedObject> resolveToOne(const NSManagedObject& object, const NSRelationshipDescription& r);
    const std::vector<std::shared_ptr<NSManagedObject>>& members(NSManagedObject& object,
                                                                 const NSRelationshipDescription& r);
    bool setToOne(NSManagedObject& object, const NSRelationshipDescription& r,
                  const std::shared_ptr<NSManagedObject>& target);
    bool addMember(NSManagedObject& object, const NSRelationshipDescription& r,
                   const std::shared_ptr<NSManagedObject>& member);
    bool removeMember(NSManagedObject& object, const NSRelationshipDescription& r,
                      const std::shared_ptr<NSManagedObject>& member);
    void deleteOne(NSManagedObject& object, std::vector<std::shared_ptr<NSManagedObject>>& pending);

    // Objects changed but not deleted (inserted then updated), of one entity.
    std::vector<NSManagedObject*> liveChanged(size_t entityIndex) const;
    // Files a changed object under the keys its to-one relationships hold now.
    void noteToOne(NSManagedObject& object);
    // Files a changed object under the text an attribute holds after a write.
    void noteValue(NSManagedObject& object, size_t attribute);
    // Forgets every index of changed objects (rebuilt when next needed).
    void resetChangedMembers();
    // After a save: the changes are now the stored state.
    void didSave();
    // Forgets every read to-many relationship of stored objects so that it is
    // read again (an inserted object's sets are its only record: kept).
    void dropRelationshipCaches();

    NSManagedObjectContextConcurrencyType type_;
    std::shared_ptr<NSPersistentStoreCoordinator> coordinator_;
    std::vector<EntityRecords> records_;
    HighestValueWatches highestValues_;
};

}  // namespace platform
