#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/cloudkit/CKQuery.h"
#include "platform/cloudkit/CKRecord.h"
#include "platform/cloudkit/CKRecordZone.h"
#include "platform/cloudkit/CKServerChangeToken.h"
#include "platform/cloudkit/CKSubscription.h"
#include "platform/cloudkit/CKUnreadableRecord.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

class CKDatabaseStore;
class DispatchQueue;

// A database of the cloud record service (the private one of a container).
// Every operation runs asynchronously, one after the other, on the
// database's own serial queue, and calls its blocks there. An operation
// fails with "CKErrorDomain" 4 while the device's network switch is off
// (the device settings' reachability), 9 while no account is signed in, or
// with the code a test injected. A saved or deleted record, or a deleted
// zone, is pushed to the other devices that subscribed to its zone.
class CKDatabase : public std::enable_shared_from_this<CKDatabase> {
public:
    // Changes handed out per page of a change fetch.
    static constexpr size_t kChangesPerPage = 400;

    using RecordBlock = std::function<void(std::shared_ptr<CKRecord>, std::optional<Error>)>;
    using ZonesBlock = std::function<void(std::vector<CKRecordZone> saved, std::vector<CKRecordZoneID> deleted,
                                          std::optional<Error>)>;
    using SubscriptionsBlock = std::function<void(std::vector<CKSubscription> saved, std::vector<std::string> deleted,
                                                  std::optional<Error>)>;
    using DesiredKeys = std::optional<std::set<std::string>>;

    explicit CKDatabase(std::string containerIdentifier);
    ~CKDatabase();
    CKDatabase(const CKDatabase&) = delete;
    CKDatabase& operator=(const CKDatabase&) = delete;

    // Zones: saves (an existing one stays as it is) and deletes, all or none.
    void modifyRecordZones(std::vector<CKRecordZone> save, std::vector<CKRecordZoneID> remove, ZonesBlock completion);
    // Subscriptions of this device.
    void saveSubscription(CKSubscription subscription,
                          std::function<void(std::optional<CKSubscription>, std::optional<Error>)> completion);
    void modifySubscriptions(std::vector<CKSubscription> save, std::vector<std::string> remove,
                             SubscriptionsBlock completion);

    // The changes of a zone after `token` (from the beginning when absent),
    // one page: each changed record (with the desired keys only, all when
    // absent; "recordChangeTag" and the other properties always come) and
    // each deleted record's ID, oldest first, then the completion with the
    // token of the page and whether more changes wait. A changed record
    // whose stored fields cannot be read comes, in its place, to
    // `recordWasUnreadable` (left out without it): the page and its token go
    // on past it. A damaged database of the service fails the fetch
    // (CKError::isServiceDamaged).
    struct ZoneChangesBlocks {
        std::function<void(std::shared_ptr<CKRecord>)> recordChanged;
        std::function<void(CKRecordID)> recordWithIDWasDeleted;
        std::function<void(CKUnreadableRecord)> recordWasUnreadable;
        std::function<void(std::optional<CKServerChangeToken>, bool moreComing, std::optional<Error>)> completion;
    };
    void fetchRecordZoneChanges(CKRecordZoneID zoneID, std::optional<CKServerChangeToken> token,
                                DesiredKeys desiredKeys, ZoneChangesBlocks blocks);

    // A record whose stored fields cannot be read comes without them.
    void fetchRecordWithID(CKRecordID recordID, RecordBlock completion);
    // Saves when the record's change tag is the server's (or the record is
    // new); else 14 with the server's record. Asset files are copied in.
    void saveRecord(std::shared_ptr<CKRecord> record, RecordBlock completion);
    void deleteRecordWithID(CKRecordID recordID,
                            std::function<void(std::optional<CKRecordID>, std::optional<Error>)> completion);
    // The records matching the query in one zone (every zone when absent),
    // oldest change first, then the completion.
    void performQuery(CKQuery query, std::optional<CKRecordZoneID> zoneID, DesiredKeys desiredKeys,
                      std::function<void(std::shared_ptr<CKRecord>)> recordFetched,
                      std::function<void(std::optional<Error>)> completion);

    // The queue the blocks are called on.
    const std::shared_ptr<DispatchQueue>& queue() const { return queue_; }

    // ---- Account settings and test seams (waiting for the queue) ----
    // The next operation of any database of this process fails with `code`.
    static void injectErrorForNextOperation(long code);
    // The account's byte quota and the largest asset, for every device.
    bool setAccountLimits(std::optional<int64_t> quotaBytes, std::optional<int64_t> assetLimitBytes,
                          Error* error = nullptr);
    // Every change token of the zone handed out so far becomes too old.
    bool expireChangeTokens(const CKRecordZoneID& zoneID, Error* error = nullptr);
    // Closes the service's files, as at the end of a launch; the next
    // operation opens them again. (A database found damaged is closed so
    // after the operation that found it.)
    void closeStore();

private:
    struct Session;
    // Runs `work` on the queue with the store of the signed-in account, or
    // calls `failed` with why it cannot run.
    void perform(std::function<void(Session&)> work, std::function<void(Error)> failed);
    std::optional<Session> prepare(Error* error, bool takeInjection = true) KESTRIN_REQUIRES(storeMutex_);
    // Saves waiting on the queue to be written together.
    struct PendingSave {
        std::shared_ptr<CKRecord> record;
        RecordBlock completion;
    };
    struct SaveBatch {
        std::vector<PendingSave> saves;
    };
    static constexpr size_t kSavesPerTransaction = 500;
    void runSaveBatch(SaveBatch& batch);
    void pushToSubscribers(Session& session, const std::string& zoneName);

    std::string containerIdentifier_;
    std::shared_ptr<DispatchQueue> queue_;
    Mutex storeMutex_;
    std::filesystem::path openedFolder_ KESTRIN_GUARDED_BY(storeMutex_);
    std::unique_ptr<CKDatabaseStore> store_ KESTRIN_GUARDED_BY(storeMutex_);
    // The batch last put on the queue, while saves may still join it.
    Mutex batchMutex_;
    std::shared_ptr<SaveBatch> openBatch_ KESTRIN_GUARDED_BY(batchMutex_);
};

}  // namespace platform
