/*
 * Finds, creates and deletes the rows that tie local objects to cloud records, and the one row per
 * table that holds its sync dates and subscription ID. Record lookups run a predicate through the
 * factory, then join each row with its local object into an item, keyed by record name or by local
 * identity depending on the method. Work queues are read oldest first through statusesByAge, and
 * per-table values all go through statusForClass, which creates a missing row. Changes are made in
 * the store's context and not saved here, so the caller has to commit them.
 */
#include "sync/cloudkit/SyncEngineSyncStatus.h"

#include "platform/cloudkit/CKRecord.h"
#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject.h"
#include "store/SyncRecordStatus.h"
#include "store/SyncStatus.h"
#include "sync/cloudkit/CKRecord+Utils.h"
#include "sync/cloudkit/SyncRecordStatus+Utils.h"

namespace kestrin {

namespace {

// Sort key of statusesByAge: a row's age is counted from this date.
constexpr const char* kLocalModificationDate = "localModificationDate";

// Keeps the order of the fetch and drops whatever is not a SyncRecordStatus, so the result can be
// shorter than the input.
std::vector<std::shared_ptr<SyncRecordStatus>> typedStatuses(
    const std::vector<std::shared_ptr<platform::NSManagedObject>>& objects) {
    std::vector<std::shared_ptr<SyncRecordStatus>> statuses;
    statuses.reserve(objects.size());
    for (const auto& object : objects)
        if (auto status = std::dynamic_pointer_cast<SyncRecordStatus>(object)) statuses.push_back(std::move(status));
    return statuses;
}

// Only logs; the fetch that follows still runs.
void warnOffMainThread(const char* function, int line) {
    if (!platform::MainRunLoop::isMainThread())
        DDLogWarn(">>>>>!!!!!! Not calling executeFetchRequest from the main thread !!!!!! | {}: {} (l.{})", __FILE__,
                  function, line);
}

}  // namespace

// ---- Record states ----

std::optional<std::vector<std::shared_ptr<SyncRecordStatus>>> SyncEngineSyncStatus::fetchStatusWithPredicate(
    std::shared_ptr<const platform::NSPredicate> predicate) const {
    auto found = factory_.fetchManagedObjectClassName(SyncRecordStatus::kEntityName, std::move(predicate));
    // No value means the fetch gave no result, while an empty list means no row matched.
    // fetchItemsForRecordNames passes this difference on; most other callers here fold both into
    // "nothing found".
    if (!found) return std::nullopt;
    return typedStatuses(*found);
}

std::optional<std::vector<std::shared_ptr<SyncRecordStatus>>> SyncEngineSyncStatus::statusForRecordIDs(
    const std::vector<std::string>& recordNames) const {
    return fetchStatusWithPredicate(platform::NSPredicate::predicateWithFormat("%K in %@", {"ck_recordID", recordNames}));
}

std::optional<std::vector<std::shared_ptr<SyncRecordStatus>>> SyncEngineSyncStatus::statusForSyncObjectIDs(
    const std::vector<std::string>& syncObjectIDs) const {
    return fetchStatusWithPredicate(platform::NSPredicate::predicateWithFormat("%K in %@", {"ck_localID", syncObjectIDs}));
}

// Inserts a new row without looking for an existing one, so the caller must know that the object
// has none. Gives null when the store or its context is gone, or when the inserted object has
// another type.
std::shared_ptr<SyncRecordStatus> SyncEngineSyncStatus::makeStatusWithRecord(const platform::CKRecord& record,
                                                                             const SyncManagedObject& syncObject) const {
    platform::assertMainQueue();
    auto context = factory_.scope().store ? factory_.scope().store->moc() : nullptr;
    if (!context) return nullptr;
    auto status =
        std::dynamic_pointer_cast<SyncRecordStatus>(context->insertNewObjectForEntityForName(SyncRecordStatus::kEntityName));
    if (!status) return nullptr;
    // This identity is the link back to the object: a row without it is never matched by
    // statusForSyncObjectIDs and is skipped when items are keyed by local identity.
    status->setck_localID(syncObject.objectUniqueID());
    Utils::updateValuesFromRecord(*status, record);
    return status;
}

std::shared_ptr<SyncRecordStatus> SyncEngineSyncStatus::getStatusForSyncObject(
    const std::shared_ptr<SyncManagedObject>& syncObject) const {
    auto item = itemForSyncObject(syncObject);
    return item ? item->itemStatus : nullptr;
}

// Takes the class from the row itself, so it works when the caller knows only the row. A row
// lacking its table or its local identity leads to no object.
std::shared_ptr<SyncManagedObject> SyncEngineSyncStatus::syncObjectForStatus(const SyncRecordStatus& status) const {
    const auto table = status.ck_tableName();
    const auto localID = status.ck_localID();
    if (!table || !localID) return nullptr;
    return factory_.syncObjectForClassName(*table, *localID);
}

// ---- States with their objects ----

std::optional<SyncStatusItem> SyncEngineSyncStatus::itemForSyncObject(
    const std::shared_ptr<SyncManagedObject>& syncObject) const {
    if (!syncObject) return std::nullopt;
    const auto identity = syncObject->objectUniqueID();
    if (!identity) return std::nullopt;
    // Runs the batch lookup with a single object, so the map holds at most the entry for this
    // identity. An object without a row gives no item at all, rather than an item with a null
    // status.
    auto items = itemsBySyncObjectIDBasedOnSyncObjects({syncObject}, syncObject->className());
    auto found = items.find(*identity);
    if (found == items.end()) return std::nullopt;
    return found->second;
}

std::optional<SyncStatusItem> SyncEngineSyncStatus::itemForRecord(const platform::CKRecord& record) const {
    // The record type serves as the local class name. The same unique ID is used for the query and
    // for the map key, which is the row's ck_recordID.
    auto items = itemsByRecordIDBasedOnRecordIDs({Utils::recordUniqueID(record)}, record.recordType());
    auto found = items.find(Utils::recordUniqueID(record));
    if (found == items.end()) return std::nullopt;
    return found->second;
}

// A record ID carries no record type, so the object is found through the table named in the row.
// If several rows share the name the first is taken, and the item's object may be null while its
// status is set.
std::optional<SyncStatusItem> SyncEngineSyncStatus::itemForRecordID(const platform::CKRecordID& recordID) const {
    auto rows = statusForRecordIDs({recordID.recordName()});
    if (!rows || rows->empty()) return std::nullopt;
    SyncStatusItem item{rows->front(), nullptr};
    item.itemSyncObject = syncObjectForStatus(*item.itemStatus);
    return item;
}

SyncStatusItems SyncEngineSyncStatus::itemsByRecordIDBasedOnRecords(
    const std::vector<std::shared_ptr<platform::CKRecord>>& records, const std::string& className) const {
    std::vector<std::string> names;
    names.reserve(records.size());
    for (const auto& record : records)
        if (record) names.push_back(Utils::recordUniqueID(*record));
    return itemsByRecordIDBasedOnRecordIDs(names, className);
}

SyncStatusItems SyncEngineSyncStatus::itemsByRecordIDBasedOnRecordIDs(const std::vector<std::string>& recordNames,
                                                                      const std::string& className) const {
    // A failed fetch looks like "no rows" here. A caller that would act on the absence of a row
    // should use fetchItemsForRecordNames, which keeps the two apart.
    return fetchItemsForRecordNames(recordNames, className).value_or(SyncStatusItems{});
}

std::optional<SyncStatusItems> SyncEngineSyncStatus::fetchItemsForRecordNames(
    const std::vector<std::string>& recordNames, const std::string& className) const {
    SyncStatusItems items;
    auto rows = statusForRecordIDs(recordNames);
    if (!rows) return std::nullopt;
    for (const auto& row : *rows) {
        const auto recordName = row->ck_recordID();
        if (!recordName) continue;
        const auto localID = row->ck_localID();
        // A row without a local identity still gives an item, with a null object, so the record
        // counts as known. If two rows carry the same record name, the later one in the fetch
        // replaces the earlier.
        items.insert_or_assign(*recordName,
                               SyncStatusItem{row, localID ? factory_.syncObjectForClassName(className, *localID) : nullptr});
    }
    return items;
}

// The objects are already in hand, so only the rows are fetched and the class name goes unused.
// Objects that are null or have no identity are left out, and those without a row are absent from
// the result.
SyncStatusItems SyncEngineSyncStatus::itemsBySyncObjectIDBasedOnSyncObjects(
    const std::vector<std::shared_ptr<SyncManagedObject>>& syncObjects, const std::string&) const {
    SyncStatusItems items;
    // Removes duplicates before the query: if two objects share an identity, emplace keeps the
    // first.
    std::map<std::string, std::shared_ptr<SyncManagedObject>> byIdentity;
    for (const auto& syncObject : syncObjects)
        if (syncObject)
            if (auto identity = syncObject->objectUniqueID()) byIdentity.emplace(*identity, syncObject);
    if (byIdentity.empty()) return items;
    std::vector<std::string> identities;
    for (const auto& [identity, object] : byIdentity) identities.push_back(identity);
    auto rows = statusForSyncObjectIDs(identities);
    if (!rows) return items;
    for (const auto& row : *rows)
        if (auto localID = row->ck_localID())
            items.insert_or_assign(*localID, SyncStatusItem{row, byIdentity[*localID]});
    return items;
}

SyncStatusItems SyncEngineSyncStatus::itemsBySyncObjectIDBasedOnStatuss(
    const std::vector<std::shared_ptr<SyncRecordStatus>>& statuses, const std::string& className) const {
    SyncStatusItems items;
    for (const auto& row : statuses) {
        const auto localID = row ? row->ck_localID() : std::nullopt;
        if (!localID) continue;
        // The object is looked up in the class given by the caller, not in the row's own table, so
        // all rows passed in must belong to that class.
        items.insert_or_assign(*localID, SyncStatusItem{row, factory_.syncObjectForClassName(className, *localID)});
    }
    return items;
}

// Takes every row of the table with a sync status, including those being uploaded or parked, which
// oldestDirtyStatus leaves out.
SyncStatusItems SyncEngineSyncStatus::dirtyItemsInClassName(const std::string& className) const {
    auto rows = fetchStatusWithPredicate(
        platform::NSPredicate::predicateWithFormat("ck_syncStatus !=nil AND ck_tableName == %@", {className}));
    if (!rows) return {};
    return itemsBySyncObjectIDBasedOnStatuss(*rows, className);
}

// Gives the objects of the class that have no entry in the items. The keys must therefore be local
// identities, as in dirtyItemsInClassName, and not record names.
std::vector<std::shared_ptr<SyncManagedObject>> SyncEngineSyncStatus::syncObjectsNotInItems(
    const SyncStatusItems& items, const std::string& className) const {
    std::vector<std::string> identities;
    for (const auto& [identity, item] : items) identities.push_back(identity);
    auto objects = factory_.syncObjectsNotInSyncObjectIDs(identities, className);
    return objects ? std::move(*objects) : std::vector<std::shared_ptr<SyncManagedObject>>{};
}

std::shared_ptr<SyncRecordStatus> SyncEngineSyncStatus::oldestDirtyStatus() const {
    // Rows in progress are skipped so that they are not picked twice, and parked ones so that they
    // do not hold up the queue. With free rows changed at 10:00 and 10:05 and a parked one at
    // 09:00, the 10:00 row is returned.
    auto rows = statusesByAge(platform::NSPredicate::predicateWithFormat(
                                  "ck_syncStatus != nil AND ck_syncProgress == nil AND ck_parkedError == nil"),
                              1);
    return rows.empty() ? nullptr : rows.front();
}

std::vector<std::shared_ptr<SyncRecordStatus>> SyncEngineSyncStatus::allUploadingStatus() const {
    // A limit of 0 means no limit, so every row with an upload progress is returned, oldest first.
    return statusesByAge(platform::NSPredicate::predicateWithFormat("ck_syncProgress != nil"), 0);
}

std::vector<std::shared_ptr<SyncRecordStatus>> SyncEngineSyncStatus::statusesByAge(
    std::shared_ptr<const platform::NSPredicate> predicate, size_t limit) const {
    platform::assertMainQueue();
    auto context = factory_.scope().store ? factory_.scope().store->moc() : nullptr;
    if (!context) return {};
    warnOffMainThread(__func__, __LINE__);
    platform::NSFetchRequest request(SyncRecordStatus::kEntityName);
    request.setPredicate(std::move(predicate));
    // Ascending order puts the oldest change first. The limit applies after the sort, so a limit
    // of 1 yields the oldest row and not an arbitrary one.
    request.setSortDescriptors({platform::NSSortDescriptor(kLocalModificationDate, true)});
    request.setFetchLimit(limit);
    platform::Error error;
    auto found = context->executeFetchRequest(request, &error);
    if (!found) {
        DDLogError("Error : {}", error.localizedDescription());
        return {};
    }
    return typedStatuses(*found);
}

// ---- Per-table states ----

std::shared_ptr<SyncStatus> SyncEngineSyncStatus::statusForClass(const std::string& className) const {
    // Finds the table's row or inserts one, so even the getters below can add an unsaved row to
    // the context. Null comes back only if there is no context or the new object has another type.
    platform::assertMainQueue();
    auto context = factory_.scope().store ? factory_.scope().store->moc() : nullptr;
    if (!context) return nullptr;
    auto rows = factory_.fetchManagedObjectClassName(SyncStatus::kEntityName,
                                                     platform::NSPredicate::predicateWithFormat("tableName = %@", {className}));
    // Walks backwards, so if the table has several rows the last one fetched is used.
    if (rows)
        for (auto it = rows->rbegin(); it != rows->rend(); ++it)
            if (auto status = std::dynamic_pointer_cast<SyncStatus>(*it)) return status;
    auto status = std::dynamic_pointer_cast<SyncStatus>(context->insertNewObjectForEntityForName(SyncStatus::kEntityName));
    if (status) status->settableName(className);
    return status;
}

std::optional<std::string> SyncEngineSyncStatus::lastSubscriptionIDForEntityWithName(const std::string& className) const {
    auto status = statusForClass(className);
    return status ? status->lastSubscriptionID() : std::nullopt;
}

// An absent ID is passed on as it is and takes the place of the stored one.
void SyncEngineSyncStatus::setLastSubscriptionID(const std::optional<std::string>& subscriptionID,
                                                 const std::string& className) const {
    if (auto status = statusForClass(className)) status->setlastSubscriptionID(subscriptionID);
}

std::optional<platform::Date> SyncEngineSyncStatus::mostRecentUpdatedAtDateForEntityWithName(
    const std::string& className) const {
    auto status = statusForClass(className);
    return status ? status->lastSyncRecord() : std::nullopt;
}

std::optional<platform::Date> SyncEngineSyncStatus::mostRecentDeletedAtDateForEntityWithName(
    const std::string& className) const {
    auto status = statusForClass(className);
    return status ? status->lastSyncDelete() : std::nullopt;
}

void SyncEngineSyncStatus::updateRecentUpdatedDate(const platform::Date& date, const std::string& className) const {
    if (auto status = statusForClass(className)) {
        // The date is stored without comparing it to the previous one, so callers must pass them
        // in order: after 10:05, a call with 10:00 leaves 10:00. The check time is the device's
        // clock, independent of the date given.
        status->setlastSyncRecord(date);
        status->setlastSyncCheck(platform::Date::now());
    }
}

// Deletions have a date of their own, so moving it leaves the date of updates alone; only the
// check time is shared by both.
void SyncEngineSyncStatus::updateRecentDeletedDate(const platform::Date& date, const std::string& className) const {
    if (auto status = statusForClass(className)) {
        status->setlastSyncDelete(date);
        status->setlastSyncCheck(platform::Date::now());
    }
}

// Deletes the whole row, so the deletion date, the check time and the subscription ID go along
// with the update date. The next statusForClass for this table then starts from a new row.
void SyncEngineSyncStatus::removeRecentUpdatedDataForEntityName(const std::string& className) const {
    auto context = factory_.scope().store ? factory_.scope().store->moc() : nullptr;
    if (auto status = statusForClass(className); status && context) context->deleteObject(status);
}

}  // namespace kestrin
