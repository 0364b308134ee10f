#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "sync/cloudkit/SyncManagedObjectFactory.h"
#include "sync/cloudkit/SyncStatusItem.h"

namespace platform {
class CKRecord;
class CKRecordID;
class NSPredicate;
}  // namespace platform

namespace kestrin {

class SyncStatus;
class SyncRecordStatus;

// The record-state queries of a synchronised store: which local object pairs
// with which record, what is owed, what is under way, and the per-table
// states. The engine owns one over its store and the factory of the store's
// sync objects. Rows are matched to objects by "ck_localID" alone, whatever
// their table (identities are unique across tables). Nothing here saves the
// store: the engine commits. Main thread only.
class SyncEngineSyncStatus {
public:
    explicit SyncEngineSyncStatus(SyncManagedObjectFactory factory) : factory_(std::move(factory)) {}

    const SyncManagedObjectFactory& factory() const { return factory_; }

    // ---- Record states ----
    // The rows matching the predicate; nothing (logged "DB Error: ...") when the fetch fails.
    std::optional<std::vector<std::shared_ptr<SyncRecordStatus>>> fetchStatusWithPredicate(
        std::shared_ptr<const platform::NSPredicate> predicate) const;
    std::optional<std::vector<std::shared_ptr<SyncRecordStatus>>> statusForRecordIDs(
        const std::vector<std::string>& recordNames) const;
    std::optional<std::vector<std::shared_ptr<SyncRecordStatus>>> statusForSyncObjectIDs(
        const std::vector<std::string>& syncObjectIDs) const;
    // A new row for the object and its record: its identity, the record's
    // information, nothing owed and nothing under way. Not saved.
    std::shared_ptr<SyncRecordStatus> makeStatusWithRecord(const platform::CKRecord& record,
                                                           const SyncManagedObject& syncObject) const;
    std::shared_ptr<SyncRecordStatus> getStatusForSyncObject(const std::shared_ptr<SyncManagedObject>& syncObject) const;
    std::shared_ptr<SyncManagedObject> syncObjectForStatus(const SyncRecordStatus& status) const;

    // ---- States with their objects ----
    // Nothing when the object has no row.
    std::optional<SyncStatusItem> itemForSyncObject(const std::shared_ptr<SyncManagedObject>& syncObject) const;
    std::optional<SyncStatusItem> itemForRecord(const platform::CKRecord& record) const;
    // The first row of the record name; nothing when none.
    std::optional<SyncStatusItem> itemForRecordID(const platform::CKRecordID& recordID) const;
    SyncStatusItems itemsByRecordIDBasedOnRecords(const std::vector<std::shared_ptr<platform::CKRecord>>& records,
                                                  const std::string& className) const;
    SyncStatusItems itemsByRecordIDBasedOnRecordIDs(const std::vector<std::string>& recordNames,
                                                    const std::string& className) const;
    // The same; nothing when the fetch fails.
    std::optional<SyncStatusItems> fetchItemsForRecordNames(const std::vector<std::string>& recordNames,
                                                            const std::string& className) const;
    SyncStatusItems itemsBySyncObjectIDBasedOnSyncObjects(
        const std::vector<std::shared_ptr<SyncManagedObject>>& syncObjects, const std::string& className) const;
    SyncStatusItems itemsBySyncObjectIDBasedOnStatuss(const std::vector<std::shared_ptr<SyncRecordStatus>>& statuses,
                                                      const std::string& className) const;
    // The rows of the table that owe something, keyed by identity.
    SyncStatusItems dirtyItemsInClassName(const std::string& className) const;
    // The sync objects of the table whose identity is none of the items'.
    std::vector<std::shared_ptr<SyncManagedObject>> syncObjectsNotInItems(const SyncStatusItems& items,
                                                                          const std::string& className) const;
    // The row owing something with nothing under way and not parked that
    // took record information first; nothing when none.
    std::shared_ptr<SyncRecordStatus> oldestDirtyStatus() const;
    // Every row with a call under way, oldest first.
    std::vector<std::shared_ptr<SyncRecordStatus>> allUploadingStatus() const;

    // ---- Per-table states ----
    // The table's row (the last one when several); a new one with that table
    // name is inserted when there is none. Null only without a store.
    std::shared_ptr<SyncStatus> statusForClass(const std::string& className) const;
    std::optional<std::string> lastSubscriptionIDForEntityWithName(const std::string& className) const;
    void setLastSubscriptionID(const std::optional<std::string>& subscriptionID, const std::string& className) const;
    std::optional<platform::Date> mostRecentUpdatedAtDateForEntityWithName(const std::string& className) const;
    std::optional<platform::Date> mostRecentDeletedAtDateForEntityWithName(const std::string& className) const;
    // Set the date, and the last check to now.
    void updateRecentUpdatedDate(const platform::Date& date, const std::string& className) const;
    void updateRecentDeletedDate(const platform::Date& date, const std::string& className) const;
    // Deletes the table's row.
    void removeRecentUpdatedDataForEntityName(const std::string& className) const;

private:
    // Rows of a predicate, sorted by local modification date, at most `limit` (0: all); logged "Error : ...".
    std::vector<std::shared_ptr<SyncRecordStatus>> statusesByAge(std::shared_ptr<const platform::NSPredicate> predicate,
                                                                 size_t limit) const;

    SyncManagedObjectFactory factory_;
};

}  // namespace kestrin
