/*
 * Chooses the sync class for an entity name and runs the store lookups built on that choice. The
 * table from entity name to identity attribute is the common gate: lookups by identity and the
 * making of objects stop there for a name it does not know. Fetched records are checked for type,
 * identity and an existing object before a class-specific function inserts anything. Fetches go
 * through one function that answers nothing on failure and an empty list when there is no match,
 * and the methods returning an optional keep that difference for their callers.
 */
#include "sync/cloudkit/SyncManagedObjectFactory.h"

#include "platform/cloudkit/CKRecord.h"
#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject.h"
#include "store/SyncRecordStatus.h"
#include "sync/cloudkit/SyncManagedObjectCategory.h"
#include "sync/cloudkit/SyncManagedObjectContextKey.h"
#include "sync/cloudkit/SyncManagedObjectItem.h"
#include "sync/cloudkit/SyncRecordCheck.h"

namespace kestrin {

// The entity's name picks the class, and the category and key functions then test the object's C++
// class too, so an object with a fitting name but another class also gives null. A new
// synchronised entity needs a branch here, one in syncManagedObjectKeyForClassName and one in
// syncObjectWithClassName.
std::shared_ptr<SyncManagedObject> SyncManagedObjectFactory::syncManagedObjectWithManagedObject(
    const std::shared_ptr<platform::NSManagedObject>& object) const {
    if (!object) return nullptr;
    const std::string& entity = object->entity().name();
    if (entity == SyncManagedObjectCategory::kClassName)
        return SyncManagedObjectCategory::syncManagedObjectWithManagedObject(object, scope_);
    if (entity == SyncManagedObjectContextKey::kClassName)
        return SyncManagedObjectContextKey::syncManagedObjectWithManagedObject(object, scope_);
    if (entity == SyncManagedObjectItem::kClassName)
        return SyncManagedObjectItem::syncManagedObjectWithManagedObject(object, scope_);
    return nullptr;
}

std::optional<std::string> SyncManagedObjectFactory::syncManagedObjectKeyForClassName(const std::string& className) {
    if (className == SyncManagedObjectCategory::kClassName) return SyncManagedObjectCategory::kObjectIDKey;
    if (className == SyncManagedObjectContextKey::kClassName) return SyncManagedObjectContextKey::kObjectIDKey;
    if (className == SyncManagedObjectItem::kClassName) return SyncManagedObjectItem::kObjectIDKey;
    return std::nullopt;
}

std::shared_ptr<SyncManagedObject> SyncManagedObjectFactory::syncObjectWithClassName(const std::string& className,
                                                                                     const platform::CKRecord& record,
                                                                                     SyncRecordResult* result,
                                                                                     bool knownAbsent) const {
    // Reports the reason and gives back the null to return, so that a failing path can do both in
    // one statement. It works without a result pointer too.
    auto answer = [result](SyncRecordResult value) {
        if (result) *result = value;
        return nullptr;
    };
    const auto key = syncManagedObjectKeyForClassName(className);
    if (!key) {
        DDLogWarn("Missing class {}", className);
        return answer(SyncRecordResult::UnknownType);
    }
    // The class name picks the identity field and the sync class, so a record of another type
    // would be read by the wrong rules.
    if (record.recordType() != className) return answer(SyncRecordResult::Refused);
    // The identity names files and folders: nothing else is looked at before it is known sound.
    const auto identity = SyncRecordCheck::uuidField(record, *key);
    if (!identity) {
        DDLogWarn("Record {} refused: {} is no identifier", record.recordID().recordName(), *key);
        return answer(SyncRecordResult::Refused);
    }
    // With knownAbsent the lookup is skipped and this whole block with it. A key record naming
    // this device is then still stopped, by the check inside SyncManagedObjectContextKey.
    if (auto existing = knownAbsent ? nullptr : syncObjectForClassName(className, *identity)) {
        // A key record of this device gets a closer look: one that differs from the stored key
        // answers OwnDeviceKeyKept, an equal one falls through to AlreadyPresent. Records of other
        // devices and entities are not compared here, so AlreadyPresent does not say that the
        // contents agree.
        if (identity == scope_.deviceID && className == SyncManagedObjectContextKey::kClassName) {
            auto own = std::static_pointer_cast<SyncManagedObjectContextKey>(existing);
            if (!own->recordEqualsObject(record)) return answer(SyncRecordResult::OwnDeviceKeyKept);
        }
        return answer(SyncRecordResult::AlreadyPresent);
    }
    std::shared_ptr<SyncManagedObject> made;
    // Stands for the functions that take no result pointer: a null from the category or item
    // function is reported as Refused. The key function overwrites it, for example with
    // OwnDeviceKeyKept.
    SyncRecordResult outcome = SyncRecordResult::Refused;
    // The key lookup above has let through three names, so the last branch can be reached by
    // "ITEM" alone.
    if (className == SyncManagedObjectCategory::kClassName)
        made = SyncManagedObjectCategory::syncManagedObjectWithClassName(className, record, scope_);
    else if (className == SyncManagedObjectContextKey::kClassName)
        made = SyncManagedObjectContextKey::syncManagedObjectWithClassName(className, record, scope_, &outcome);
    else
        made = SyncManagedObjectItem::syncManagedObjectWithClassName(className, record, scope_);
    if (!made) return answer(outcome);
    made->setObjectIDKey(*key);
    if (result) *result = SyncRecordResult::Applied;
    return made;
}

std::shared_ptr<SyncManagedObject> SyncManagedObjectFactory::syncObjectForClassName(
    const std::string& className, const std::string& syncObjectID) const {
    const auto key = syncManagedObjectKeyForClassName(className);
    if (!key) return nullptr;
    // %K puts in the attribute's name and %@ the value to compare. Writing the name with %@ would
    // compare two constants instead of reading the attribute.
    auto found = fetchManagedObjectClassName(
        className, platform::NSPredicate::predicateWithFormat("%K == %@", {*key, syncObjectID}));
    // An unknown entity, a failed fetch and no match give the same null. If several objects share
    // the identity the first one fetched is taken, and the request sets no sort order.
    if (!found || found->empty()) return nullptr;
    return syncManagedObjectWithManagedObject(found->front());
}

std::optional<std::vector<std::shared_ptr<SyncManagedObject>>> SyncManagedObjectFactory::syncObjectsForSyncObjectIDs(
    const std::vector<std::string>& syncObjectIDs, const std::string& className) const {
    const auto key = syncManagedObjectKeyForClassName(className);
    // An empty list could match nothing, so the fetch is spared. The answer is then nothing rather
    // than an empty vector, just as for an unknown entity or a failed fetch.
    if (syncObjectIDs.empty() || !key) return std::nullopt;
    return wrapped(fetchManagedObjectClassName(
        className, platform::NSPredicate::predicateWithFormat("%K in %@", {*key, syncObjectIDs})));
}

std::optional<std::vector<std::shared_ptr<SyncManagedObject>>>
SyncManagedObjectFactory::syncObjectsNotInSyncObjectIDs(const std::vector<std::string>& syncObjectIDs,
                                                        const std::string& className) const {
    // Unlike syncObjectsForSyncObjectIDs, an empty list is a real question here: it excludes no
    // identity, so the fetch is still made. For stored identities A, B and C and the list A, C the
    // answer holds the sync object of B.
    const auto key = syncManagedObjectKeyForClassName(className);
    if (!key) return std::nullopt;
    return wrapped(fetchManagedObjectClassName(
        className, platform::NSPredicate::predicateWithFormat("NOT(%K in %@)", {*key, syncObjectIDs})));
}

// The class name is not used, so the list mixes identities of different entities. Rows without a
// local ID are skipped, and a failed fetch gives an empty list.
std::vector<std::string> SyncManagedObjectFactory::managedObjectIDsForClassName(const std::string&) const {
    std::vector<std::string> identifiers;
    auto rows = fetchManagedObjectClassName(SyncRecordStatus::kEntityName, nullptr);
    if (!rows) return identifiers;
    for (const auto& row : *rows)
        if (auto status = std::dynamic_pointer_cast<SyncRecordStatus>(row))
            if (auto localID = status->ck_localID()) identifiers.push_back(std::move(*localID));
    return identifiers;
}

std::vector<std::shared_ptr<platform::NSManagedObject>> SyncManagedObjectFactory::unregisteredObjectsForClassName(
    const std::string& className) const {
    const auto key = syncManagedObjectKeyForClassName(className);
    if (!key) return {};
    // Identities of other entities in the list do no harm, since they exclude an object here only
    // if it has the same identity. With categories A and B, and states for A and for a key record
    // K, the list is A, K and the answer is B. While the store has no states the list is empty and
    // excludes nothing.
    auto found = fetchManagedObjectClassName(
        className,
        platform::NSPredicate::predicateWithFormat("NOT(%K IN %@)", {*key, managedObjectIDsForClassName(className)}));
    // A failed fetch becomes an empty list here, so a caller cannot tell it from an entity whose
    // objects are registered; the log entry of the fetch shows the difference.
    return found ? std::move(*found) : std::vector<std::shared_ptr<platform::NSManagedObject>>{};
}

std::optional<std::vector<std::shared_ptr<platform::NSManagedObject>>>
SyncManagedObjectFactory::fetchManagedObjectClassName(const std::string& className,
                                                      std::shared_ptr<const platform::NSPredicate> predicate) const {
    auto context = scope_.store ? scope_.store->moc() : nullptr;
    // A scope without a store, or a store without a context, gives nothing and logs nothing,
    // unlike a fetch that fails.
    if (!context) return std::nullopt;
    if (!platform::MainRunLoop::isMainThread())
        DDLogWarn(">>>>>!!!!!! Not calling executeFetchRequest from the main thread !!!!!! | {}: {} (l.{})", __FILE__,
                  __func__, __LINE__);
    platform::NSFetchRequest request(className);
    request.setPredicate(std::move(predicate));
    platform::Error error;
    auto found = context->executeFetchRequest(request, &error);
    // An empty vector is a successful fetch without matches and is not logged; only a missing one
    // is an error.
    if (!found) DDLogError("DB Error: {}", error.localizedDescription());
    return found;
}

std::vector<std::shared_ptr<SyncManagedObject>> SyncManagedObjectFactory::syncObjectArrayFromManagedObjectArray(
    const std::vector<std::shared_ptr<platform::NSManagedObject>>& objects) const {
    std::vector<std::shared_ptr<SyncManagedObject>> syncObjects;
    syncObjects.reserve(objects.size());
    // Null objects and those of other entities are dropped, so the result can be shorter than the
    // input: of three objects with a foreign one in the middle, the third ends up at index 1. Do
    // not pair the two lists by position.
    for (const auto& object : objects)
        if (auto sync = syncManagedObjectWithManagedObject(object)) syncObjects.push_back(std::move(sync));
    return syncObjects;
}

std::optional<std::vector<std::shared_ptr<SyncManagedObject>>> SyncManagedObjectFactory::wrapped(
    std::optional<std::vector<std::shared_ptr<platform::NSManagedObject>>> objects) const {
    // Keeps a failed fetch apart from one that found nothing; turning it into an empty vector
    // would tell the caller that no such objects exist.
    if (!objects) return std::nullopt;
    return syncObjectArrayFromManagedObjectArray(*objects);
}

}  // namespace kestrin
