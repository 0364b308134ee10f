/*
 * Runs record, zone, subscription and query operations one after another on the database's own
 * queue, against a store kept in the account's container folder. perform queues an operation,
 * takes storeMutex_ and has prepare check the preconditions and build a Session, which the work
 * then uses. Record saves take another path: saveRecord gathers neighbouring saves into
 * openBatch_, and runSaveBatch writes them together. Where both locks are needed they are taken
 * one after the other, never nested. The account limit and token expiry calls bypass the queue and
 * work on the caller's thread under storeMutex_.
 */
#include "platform/cloudkit/CKDatabase.h"

#include <set>

#include "platform/cloudkit/CKContainer.h"
#include "platform/cloudkit/CKDatabaseStore.h"
#include "platform/cloudkit/CKDeviceIdentity.h"
#include "platform/cloudkit/CKError.h"
#include "platform/cloudkit/CKPushInbox.h"
#include "platform/cloudkit/CKPushPayload.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/UniqueMutexLock.h"
#include "platform/log/DDLog.h"
#include "platform/net/Reachability.h"

namespace platform {
namespace {

// Guards the injected error, which is one value for the whole process: whichever database runs the
// next operation takes it.
std::mutex& injectionMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<long>& injectedError() {
    static std::optional<long> code;
    return code;
}

// Reads and clears under one lock, so an injected error fails a single operation even when several
// databases run at once.
std::optional<long> takeInjectedError() {
    std::lock_guard lock(injectionMutex());
    auto code = injectedError();
    injectedError().reset();
    return code;
}

// Fetched assets are handed out as files here; what a receiver never moved
// is swept when the process first opens a database for this device.
std::filesystem::path assetFolder() { return DeviceFolder::tmp() / "CKAssets"; }

void sweepAssetFolderOnce() {
    static std::mutex mutex;
    static std::set<std::filesystem::path> swept;
    // Held until the removal is over, so another database opening at the same time cannot place
    // files in the folder while it is being swept.
    std::lock_guard lock(mutex);
    const auto folder = assetFolder();
    if (!swept.insert(folder).second) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

// What one operation works with. store is borrowed from store_, so a Session is valid only while
// storeMutex_ is held.
struct CKDatabase::Session {
    CKDatabaseStore* store = nullptr;
    std::filesystem::path folder;
    std::string device;
    std::filesystem::path assets;
};

// The queue's name reads the member because the parameter has been moved from by then, so
// containerIdentifier_ must be declared before queue_ in the class.
CKDatabase::CKDatabase(std::string containerIdentifier)
    : containerIdentifier_(std::move(containerIdentifier)),
      queue_(DispatchQueue::serial("CKDatabase." + containerIdentifier_)) {}

CKDatabase::~CKDatabase() = default;

void CKDatabase::injectErrorForNextOperation(long code) {
    std::lock_guard lock(injectionMutex());
    injectedError() = code;
}

// Must be called with storeMutex_ held, as it may replace store_. The checks run in a fixed order
// and the first failure decides the error: injected error, network, account, device identity, then
// opening the store.
std::optional<CKDatabase::Session> CKDatabase::prepare(Error* error, bool takeInjection) {
    if (const auto code = takeInjection ? takeInjectedError() : std::nullopt) {
        fail(error, CKError::make(*code, "Injected failure"));
        return std::nullopt;
    }
    if (Reachability::reachabilityForInternetConnection()->currentReachabilityStatus() == NetworkStatus::NotReachable) {
        fail(error, CKError::make(CKErrorNetworkFailure, "The network connection was lost"));
        return std::nullopt;
    }
    auto folder = CKContainer::folderFor(containerIdentifier_, error);
    if (!folder) return std::nullopt;
    auto device = CKDeviceIdentity::current(error);
    if (!device) return std::nullopt;
    // Opens the store on first use, after closeStore, when another account has changed the folder,
    // or when the open store has found damage.
    if (!store_ || openedFolder_ != *folder || store_->foundDamage()) {
        // The old store is let go before the new one is opened. If opening fails, store_ stays
        // null and the next operation tries again.
        store_.reset();
        store_ = CKDatabaseStore::open(*folder, error);
        if (!store_) return std::nullopt;
        openedFolder_ = *folder;
        sweepAssetFolderOnce();
    }
    return Session{store_.get(), *folder, *device, assetFolder()};
}

void CKDatabase::perform(std::function<void(Session&)> work, std::function<void(Error)> failed) {
    // Saves asked after this operation wait for it.
    MutexLock batchLock(batchMutex_);
    // Closing the batch and queueing happen under one hold of batchMutex_, which keeps the order
    // of requests. For save A, save B, fetch, save C, the first two share a batch, the fetch runs
    // next, and C starts a new batch behind it.
    openBatch_.reset();
    queue_->async([self = shared_from_this(), work = std::move(work), failed = std::move(failed)] {
        UniqueMutexLock lock(self->storeMutex_);
        Error error;
        auto session = self->prepare(&error);
        if (!session) {
            // The lock is given back before the failure callback, which needs no store. On success
            // the work keeps it to its end, because session.store depends on it.
            lock.unlock();
            failed(std::move(error));
            return;
        }
        work(*session);
    });
}

void CKDatabase::pushToSubscribers(Session& session, const std::string& zoneName) {
    for (const auto& subscriber : session.store->subscribersOf(zoneName, session.device)) {
        // The identifier comes out of the store and selects where the push is left, so one that is
        // not well formed is skipped.
        if (!CKDeviceIdentity::isIdentifier(subscriber.device)) continue;
        Error error;
        if (!CKPushInbox::deliver(session.folder, subscriber.device, CKPushPayload::make(subscriber.subscription),
                                  &error)) {
            // Only logged: the change itself is already stored, so an undelivered push does not
            // turn the operation into a failure.
            DDLogError("A push to device {} could not be left: {}", subscriber.device, error.localizedDescription());
        }
    }
}

// Saves come before removals, so a zone named in both lists ends up removed. The first failure
// ends the operation with empty lists; steps that went through before it are not undone here.
void CKDatabase::modifyRecordZones(std::vector<CKRecordZone> save, std::vector<CKRecordZoneID> remove,
                                   ZonesBlock completion) {
    perform(
        [save, remove, completion](Session& session) {
            Error error;
            for (const auto& zone : save) {
                if (!session.store->saveZone(zone.zoneID().zoneName(), &error)) return completion({}, {}, error);
            }
            for (const auto& zoneID : remove) {
                // The devices that followed the zone learn of its end.
                const auto subscribers = session.store->subscribersOf(zoneID.zoneName(), session.device);
                // The subscribers are read while the zone still exists, but used only after the
                // deletion succeeded, so a failed deletion notifies no one.
                if (!session.store->deleteZone(zoneID.zoneName(), &error)) return completion({}, {}, error);
                for (const auto& subscriber : subscribers) {
                    if (!CKDeviceIdentity::isIdentifier(subscriber.device)) continue;
                    CKPushInbox::deliver(session.folder, subscriber.device, CKPushPayload::make(subscriber.subscription));
                }
            }
            completion(save, remove, std::nullopt);
        },
        [completion](Error error) { completion({}, {}, std::move(error)); });
}

// A list of one passed to modifySubscriptions, with its list answer turned back into a single
// subscription or an error.
void CKDatabase::saveSubscription(CKSubscription subscription,
                                  std::function<void(std::optional<CKSubscription>, std::optional<Error>)> completion) {
    modifySubscriptions({std::move(subscription)}, {},
                        [completion](std::vector<CKSubscription> saved, std::vector<std::string>, std::optional<Error> error) {
                            if (error || saved.empty()) return completion(std::nullopt, error);
                            completion(saved.front(), std::nullopt);
                        });
}

// Subscriptions are saved and deleted under this device's identifier, and the first failure ends
// the operation with empty lists.
void CKDatabase::modifySubscriptions(std::vector<CKSubscription> save, std::vector<std::string> remove,
                                     SubscriptionsBlock completion) {
    perform(
        [save, remove, completion](Session& session) {
            Error error;
            for (const auto& subscription : save) {
                if (!session.store->saveSubscription(session.device, subscription, &error)) {
                    return completion({}, {}, error);
                }
            }
            for (const auto& identifier : remove) {
                if (!session.store->deleteSubscription(session.device, identifier, &error)) {
                    return completion({}, {}, error);
                }
            }
            completion(save, remove, std::nullopt);
        },
        [completion](Error error) { completion({}, {}, std::move(error)); });
}

// Delivers one page of at most kChangesPerPage changes. The completion comes after the page's last
// change, with the token to continue from and whether more is waiting. The per-change blocks may
// be left empty, but the completion is called unchecked and must be set.
void CKDatabase::fetchRecordZoneChanges(CKRecordZoneID zoneID, std::optional<CKServerChangeToken> token,
                                        DesiredKeys desiredKeys, ZoneChangesBlocks blocks) {
    perform(
        [zoneID, token, desiredKeys, blocks](Session& session) {
            Error error;
            auto page = session.store->fetchChanges(zoneID, token, desiredKeys, kChangesPerPage, session.assets, &error);
            if (!page) return blocks.completion(std::nullopt, false, error);
            for (auto& change : page->changes) {
                // Each change is reported once, as a readable record, an unreadable one or a
                // deletion, tested in that order.
                if (change.record) {
                    if (blocks.recordChanged) blocks.recordChanged(std::move(change.record));
                } else if (change.unreadable) {
                    if (blocks.recordWasUnreadable) blocks.recordWasUnreadable(std::move(*change.unreadable));
                } else if (change.deletedRecordID && blocks.recordWithIDWasDeleted) {
                    blocks.recordWithIDWasDeleted(*change.deletedRecordID);
                }
            }
            blocks.completion(page->token, page->moreComing, std::nullopt);
        },
        [blocks](Error error) { blocks.completion(std::nullopt, false, std::move(error)); });
}

void CKDatabase::fetchRecordWithID(CKRecordID recordID, RecordBlock completion) {
    perform(
        [recordID, completion](Session& session) {
            Error error;
            // session.assets is where the record's files are placed for the receiver to move away.
            auto record = session.store->fetchRecord(recordID, session.assets, &error);
            if (!record) return completion(nullptr, error);
            completion(std::move(record), std::nullopt);
        },
        [completion](Error error) { completion(nullptr, std::move(error)); });
}

void CKDatabase::saveRecord(std::shared_ptr<CKRecord> record, RecordBlock completion) {
    if (!record) {
        // Sent through perform so that the answer arrives on the queue, after earlier operations,
        // instead of inside the caller's own call. Both callbacks give the same error, so the
        // state of the network or account does not matter.
        perform([completion](Session&) { completion(nullptr, CKError::make(CKErrorInvalidArguments, "No record to save")); },
                [completion](Error) { completion(nullptr, CKError::make(CKErrorInvalidArguments, "No record to save")); });
        return;
    }
    // Saves asked one after another, with no other operation between them,
    // are written in one transaction of the service: each is still refused
    // or saved on its own, and answered in the order asked.
    MutexLock batchLock(batchMutex_);
    // Joining an open batch queues nothing, as its block is already waiting. A full batch is left
    // to run and the next save opens another behind it.
    if (openBatch_ && openBatch_->saves.size() < kSavesPerTransaction) {
        openBatch_->saves.push_back({std::move(record), std::move(completion)});
        return;
    }
    auto batch = std::make_shared<SaveBatch>();
    batch->saves.push_back({std::move(record), std::move(completion)});
    openBatch_ = batch;
    queue_->async([self = shared_from_this(), batch] { self->runSaveBatch(*batch); });
}

void CKDatabase::runSaveBatch(SaveBatch& batch) {
    {
        MutexLock batchLock(batchMutex_);
        // The batch may already have been closed by another operation or replaced by a newer one,
        // which must stay open. From here on no save can join this batch, so its list is read
        // without batchMutex_.
        if (openBatch_.get() == &batch) openBatch_.reset();
    }
    std::vector<CKDatabaseStore::RecordSave> saves(batch.saves.size());
    // Both lists share their indexes, which is how each result finds its completion at the end. A
    // batch is queued with at least one save in it, so front() below is valid.
    for (size_t i = 0; i < saves.size(); ++i) saves[i].record = batch.saves[i].record;
    UniqueMutexLock lock(storeMutex_);
    // A failure injected for the next operation fails the first save only.
    if (const auto code = takeInjectedError()) saves.front().failure = CKError::make(*code, "Injected failure");
    Error error;
    // The injected error was taken above, so prepare is told not to look for one: there it would
    // refuse the whole batch instead of one save.
    auto session = prepare(&error, false);
    if (!session) {
        lock.unlock();
        // With an injected error and no network, the first of three saves answers the injected
        // error and the other two the network error.
        for (size_t i = 0; i < saves.size(); ++i) batch.saves[i].completion(nullptr, saves[i].failure.value_or(error));
        return;
    }
    std::optional<int64_t> limit;
    for (auto& save : saves) {
        if (save.failure) continue;
        for (const auto& [key, field] : save.record->fields()) {
            const auto* asset = field.asset();
            if (!asset) continue;
            // Read from the store only when the first asset turns up, then reused for the rest of
            // the batch.
            if (!limit) limit = session->store->assetLimitBytes();
            Error assetError;
            auto stored = session->store->assets().store(asset->fileURL(), *limit, &assetError);
            if (!stored) {
                // An asset that cannot be stored fails its own record only; the loop goes on with
                // the next save.
                save.failure = std::move(assetError);
                break;
            }
            save.assets.emplace(key, std::move(*stored));
        }
    }
    // Runs after the asset files are in place, so each save already carries the hashes and sizes
    // of its assets.
    session->store->saveRecords(saves);
    // A set, so that each zone is pushed once per batch: three records saved in one zone and one
    // in another make two rounds of pushes, not four. Zones where no save succeeded get none.
    std::set<std::string> changedZones;
    for (const auto& save : saves)
        if (save.saved) changedZones.insert(save.record->recordID().zoneID().zoneName());
    for (const auto& zoneName : changedZones) pushToSubscribers(*session, zoneName);
    for (size_t i = 0; i < saves.size(); ++i) {
        if (saves[i].saved) {
            batch.saves[i].completion(std::move(saves[i].saved), std::nullopt);
        } else {
            batch.saves[i].completion(nullptr, saves[i].failure.value_or(CKError::make(CKErrorInternalError, "The record was not saved")));
        }
    }
}

void CKDatabase::deleteRecordWithID(CKRecordID recordID,
                                    std::function<void(std::optional<CKRecordID>, std::optional<Error>)> completion) {
    // Capturing this is enough here, because the block that perform queues holds a shared pointer
    // to the database while the work runs.
    perform(
        [this, recordID, completion](Session& session) {
            Error error;
            if (!session.store->deleteRecord(recordID, &error)) return completion(std::nullopt, error);
            pushToSubscribers(session, recordID.zoneID().zoneName());
            completion(recordID, std::nullopt);
        },
        [completion](Error error) { completion(std::nullopt, std::move(error)); });
}

void CKDatabase::performQuery(CKQuery query, std::optional<CKRecordZoneID> zoneID, DesiredKeys desiredKeys,
                              std::function<void(std::shared_ptr<CKRecord>)> recordFetched,
                              std::function<void(std::optional<Error>)> completion) {
    perform(
        [query, zoneID, desiredKeys, recordFetched, completion](Session& session) {
            Error error;
            // The whole result is read before the first record is handed out, so a failed query
            // reports an error and no records.
            auto records = session.store->query(query, zoneID, desiredKeys, session.assets, &error);
            if (!records) return completion(error);
            if (recordFetched) {
                for (auto& record : *records) recordFetched(std::move(record));
            }
            completion(std::nullopt);
        },
        [completion](Error error) { completion(std::move(error)); });
}

// Opens a store of its own for the call and leaves store_ as it is. Since prepare is not involved,
// this works without a network and does not use up an injected error, but an account must be
// signed in.
bool CKDatabase::setAccountLimits(std::optional<int64_t> quotaBytes, std::optional<int64_t> assetLimitBytes,
                                  Error* error) {
    MutexLock lock(storeMutex_);
    auto folder = CKContainer::folderFor(containerIdentifier_, error);
    if (!folder) return false;
    auto store = CKDatabaseStore::open(*folder, error);
    return store && store->setLimits(quotaBytes, assetLimitBytes, error);
}

// Works like setAccountLimits: on the caller's thread, waiting for a running operation to release
// storeMutex_, with a store that is closed again on return.
bool CKDatabase::expireChangeTokens(const CKRecordZoneID& zoneID, Error* error) {
    MutexLock lock(storeMutex_);
    auto folder = CKContainer::folderFor(containerIdentifier_, error);
    if (!folder) return false;
    auto store = CKDatabaseStore::open(*folder, error);
    return store && store->expireChangeTokens(zoneID.zoneName(), error);
}

// Waits for an operation in progress, whose Session points into the store. The database stays
// usable, as the next operation's prepare opens the store again.
void CKDatabase::closeStore() {
    MutexLock lock(storeMutex_);
    store_.reset();
}

}  // namespace platform
