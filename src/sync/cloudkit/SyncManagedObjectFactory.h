#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sync/cloudkit/SyncManagedObject.h"
#include "sync/cloudkit/SyncRecordResult.h"
#include "sync/cloudkit/SyncRecordScope.h"

namespace platform {
class CKRecord;
class NSManagedObject;
class NSPredicate;
}  // namespace platform

namespace kestrin {

// Maps the synchronised entities ("CATEGORY", "ContextKey", "ITEM") to their
// sync objects, makes local objects from fetched records and runs the fetches
// the engine needs, all over the scope's store. Main thread, like the store's
// context (a fetch from another thread is logged and run all the same).
class SyncManagedObjectFactory {
public:
    explicit SyncManagedObjectFactory(SyncRecordScope scope) : scope_(std::move(scope)) {}

    const SyncRecordScope& scope() const { return scope_; }

    // The sync object of the object's entity, its identity key set; null for
    // an object of another entity.
    std::shared_ptr<SyncManagedObject> syncManagedObjectWithManagedObject(
        const std::shared_ptr<platform::NSManagedObject>& object) const;
    // "categoryId", "device_UUID" or "ITEM_ID"; nothing for another entity.
    static std::optional<std::string> syncManagedObjectKeyForClassName(const std::string& className);

    // A new local object made from a fetched record. Nothing is made (and
    // `result` says why) for a record type without adapter, a record whose
    // identity is no UUID or whose values are refused, a key record of this
    // device (OwnDeviceKeyKept when it differs from this device's own, or
    // when the store has none), or when the store already holds an object of
    // that identity (AlreadyPresent): no duplicate is ever made. A caller
    // that has just looked the identity up, and found none, says so with
    // `knownAbsent`, and the store is not asked again.
    std::shared_ptr<SyncManagedObject> syncObjectWithClassName(const std::string& className,
                                                               const platform::CKRecord& record,
                                                               SyncRecordResult* result = nullptr,
                                                               bool knownAbsent = false) const;
    // The sync object of the first object of the entity with that identity; null when none.
    std::shared_ptr<SyncManagedObject> syncObjectForClassName(const std::string& className,
                                                              const std::string& syncObjectID) const;
    // The sync objects whose identity is among the values; nothing at all
    // (and no fetch) for an empty list, or when the fetch fails.
    std::optional<std::vector<std::shared_ptr<SyncManagedObject>>> syncObjectsForSyncObjectIDs(
        const std::vector<std::string>& syncObjectIDs, const std::string& className) const;
    // The sync objects of the entity whose identity is not among the values.
    std::optional<std::vector<std::shared_ptr<SyncManagedObject>>> syncObjectsNotInSyncObjectIDs(
        const std::vector<std::string>& syncObjectIDs, const std::string& className) const;
    // The "ck_localID" of every record state of the store, whatever its table.
    std::vector<std::string> managedObjectIDsForClassName(const std::string& className) const;
    // The objects of the entity that have no record state yet.
    std::vector<std::shared_ptr<platform::NSManagedObject>> unregisteredObjectsForClassName(
        const std::string& className) const;
    // The objects of the entity matching the predicate (all without one);
    // nothing, logged "DB Error: ...", when the fetch fails.
    std::optional<std::vector<std::shared_ptr<platform::NSManagedObject>>> fetchManagedObjectClassName(
        const std::string& className, std::shared_ptr<const platform::NSPredicate> predicate) const;
    // One sync object per object, in the same order (objects of other entities left out).
    std::vector<std::shared_ptr<SyncManagedObject>> syncObjectArrayFromManagedObjectArray(
        const std::vector<std::shared_ptr<platform::NSManagedObject>>& objects) const;

private:
    std::optional<std::vector<std::shared_ptr<SyncManagedObject>>> wrapped(
        std::optional<std::vector<std::shared_ptr<platform::NSManagedObject>>> objects) const;

    SyncRecordScope scope_;
};

}  // namespace kestrin
