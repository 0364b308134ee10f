/*
 * Brings a store and its cloud zone into step, download first and upload second. The fetch started
 * by run feeds changed, deleted and unreadable records into the store, and endPage closes each
 * page. fetchEnded then reports a failure or goes on, in this order, to remove vanished objects
 * after a fetch from the start, push objects that have no record state, and upload owed changes. A
 * shared Run carries the state of one pass from callback to callback.
 */
#include "sync/cloudkit/SyncFullPass.h"

#include <map>
#include <memory>

#include "common/NSArray+Utils.h"
#include "items/CategoryInteractionController.h"
#include "platform/cloudkit/CKRecord.h"
#include "platform/cloudkit/CKUnreadableRecord.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/AtomicWriteBatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject.h"
#include "store/SyncRecordStatus.h"
#include "sync/cloudkit/AAPLCloudManager.h"
#include "sync/cloudkit/ActivityStatusManager.h"
#include "sync/cloudkit/SyncManagedObject.h"
#include "sync/cloudkit/SyncManagedObjectItem.h"
#include "sync/cloudkit/SyncOperationCounter.h"
#include "sync/cloudkit/SyncPageLookups.h"
#include "sync/cloudkit/SyncParkedRecords.h"
#include "sync/cloudkit/SyncRecordStatus+Utils.h"
#include "sync/cloudkit/SyncRecordUploader.h"
#include "sync/cloudkit/SyncUploadGate.h"

namespace kestrin {

using platform::Error;

// State of a single pass, captured by shared pointer in the callbacks of run, so it lives as long
// as the last of them. Each pass gets a new one, so records seen earlier cannot vouch for an
// object later.
struct SyncFullPass::Run {
    ProgressHandler progress;
    std::function<void(Outcome)> done;
    // Number of changes announced before the fetch; it divides handled in advanceProgress, and
    // below 1 it also silences postRefresh.
    long count = 0;
    long handled = 0;
    // Without this removeCleanObjectsNotSeen is not run: a fetch from a token lists changes, so
    // its silence about a record proves nothing.
    bool fromStart = false;
    // Names of the changed and unreadable records met so far; a row whose record name is in here
    // survives the removal.
    std::set<std::string> seenRecords;
    // Items applied while the store is in its first synchronisation.
    std::vector<std::string> appliedItems;
    // The files written while the current page is applied.
    std::unique_ptr<platform::AtomicWriteBatch> pageFiles;
    // What the current page's records find in the store, asked at once.
    SyncPageLookups pageLookups;
};

// The callbacks hold the pass weakly, so its owner must keep it alive until done is called; once
// it is gone they return without calling done. The change count is asked first because progress
// needs it before the first record arrives.
void SyncFullPass::run(ProgressHandler progress, std::function<void(Outcome)> done) {
    platform::assertMainQueue();
    services_.counter->startOperation();
    auto run = std::make_shared<Run>();
    run->progress = std::move(progress);
    run->done = std::move(done);
    std::weak_ptr<SyncFullPass> weakSelf = weak_from_this();
    services_.cloudManager->getNumberOfChange(true, [weakSelf, run](bool, long count) {
        auto self = weakSelf.lock();
        if (!self) return;
        run->count = count;
        self->services_.cloudManager->fetchAllRecordSinceLastTokenWithInitBlock(
            [run] { run->fromStart = true; },
            [weakSelf, run](std::shared_ptr<platform::CKRecord> record) {
                if (auto self = weakSelf.lock(); self && record) self->applyChangedRecord(*run, *record);
            },
            [weakSelf, run](platform::CKRecordID recordID) {
                if (auto self = weakSelf.lock()) self->applyDeletedRecord(*run, recordID);
            },
            [weakSelf, run](const platform::CKUnreadableRecord& unreadable) {
                if (auto self = weakSelf.lock()) self->applyUnreadableRecord(*run, unreadable);
            },
            [weakSelf, run](const std::vector<std::shared_ptr<platform::CKRecord>>& records) {
                auto self = weakSelf.lock();
                if (!self) return;
                if (auto states = self->services_.store.states()) run->pageLookups.start(*states, records);
            },
            // A page's changes are saved together, before its change token is kept.
            [weakSelf, run] {
                if (auto self = weakSelf.lock()) self->endPage(*run);
            },
            [weakSelf, run](std::optional<Error> error) {
                if (auto self = weakSelf.lock()) self->fetchEnded(run, std::move(error));
            });
    });
}

// Works in a fixed order: the lookups are dropped, the files put in place, the store saved. The
// save comes last because it records objects whose contents lie in those files. When no changed or
// deleted record has come since the last page there is no batch, and the store is simply saved.
void SyncFullPass::endPage(Run& run) {
    run.pageLookups.clear();
    if (run.pageFiles) {
        std::map<std::size_t, Error> failed;
        Error error;
        if (!run.pageFiles->commit(failed, &error))
            DDLogError("The files of a fetched page were not put in place: {}", error.localizedDescription());
        for (const auto& [group, groupError] : failed)
            DDLogError("A file of a fetched page was not put in place: {}", groupError.localizedDescription());
        run.pageFiles.reset();
    }
    services_.store.saveNow("applyFetchedPage");
}

// Skips a version already stored, creates or pairs an object when the store has none, or updates
// the existing one if the gate allows. The flags applied and refused decide the ending; both can
// stay false, as when an update is deferred.
void SyncFullPass::applyChangedRecord(Run& run, const platform::CKRecord& record) {
    if (!run.pageFiles) run.pageFiles = std::make_unique<platform::AtomicWriteBatch>();
    const std::string recordName = record.recordID().recordName();
    // Noted before the early returns: a record that is skipped, deferred or refused still exists
    // in the zone, and its clean local object must not be removed as vanished.
    run.seenRecords.insert(recordName);
    auto states = services_.store.states();
    if (!states) return;
    auto item = run.pageLookups.itemForRecord(*states, record);
    const bool isItem = record.recordType() == SyncManagedObjectItem::kClassName;
    bool applied = false;
    bool refused = false;
    if (item && item->itemStatus && item->itemStatus->ck_recordChangeTag() &&
        *item->itemStatus->ck_recordChangeTag() == record.recordChangeTag()) {
        // This device's own last write, or a record already applied.
        return advanceProgress(run);
    }
    if (!item || !item->itemSyncObject) {
        SyncRecordResult result = SyncRecordResult::Refused;
        auto made = states->factory().syncObjectWithClassName(record.recordType(), record, &result,
                                                              run.pageLookups.identityKnownAbsent(record));
        std::shared_ptr<SyncRecordStatus> status = item ? item->itemStatus : nullptr;
        if (made) {
            // A row that outlived its object is refreshed, so the record does not get a second
            // row.
            if (status) {
                Utils::updateValuesFromRecord(*status, record);
            } else {
                states->makeStatusWithRecord(record, *made);
            }
            applied = true;
        } else if (result == SyncRecordResult::AlreadyPresent && !status) {
            // An object of this identity that was never sent (made offline,
            // or its row lost): it is paired with the record, which is applied.
            const auto key = SyncManagedObjectFactory::syncManagedObjectKeyForClassName(record.recordType());
            const auto* identity = key ? record.objectForKey(*key) : nullptr;
            auto existing = identity && identity->string()
                                ? states->factory().syncObjectForClassName(record.recordType(), *identity->string())
                                : nullptr;
            const auto paired = existing ? existing->updateWithRecord(record) : SyncRecordResult::Refused;
            if (paired == SyncRecordResult::Applied) {
                states->makeStatusWithRecord(record, *existing);
                applied = true;
            }
            // If no object was found, paired is Refused by default, but the record is not parked.
            refused = existing && paired == SyncRecordResult::Refused;
        } else {
            // AlreadyPresent alongside a known row also ends here and is no refusal.
            refused = result == SyncRecordResult::Refused;
        }
        if (applied && isItem && services_.store.isContextFirstSync()) {
            const auto* identity = record.objectForKey(SyncManagedObjectItem::kObjectIDKey);
            if (identity && identity->string()) run.appliedItems.push_back(*identity->string());
        }
    } else {
        auto& status = *item->itemStatus;
        // Weighs the fetched update against what the row owes and has under way. Admitted applies
        // it now, Deferred leaves the object alone and stores the dirty value the gate chose, and
        // another verdict changes nothing.
        const auto decision = SyncUploadGate::decide(SyncActionType::Update, Utils::syncDirtyValue(status),
                                                     Utils::syncInProgressValue(status));
        if (decision.verdict == SyncUploadGate::Verdict::Admitted) {
            // The remote version replaces the local one; an owed local
            // update stays owed and is sent over it afterwards. The local
            // edit it replaces is kept aside first.
            if (Utils::syncDirtyValue(status) == SyncDirtyValue::kUpdateOwed) keepLosingLocalVersion(*item->itemSyncObject, record);
            const auto result = item->itemSyncObject->updateWithRecord(record);
            if (result == SyncRecordResult::Applied) {
                // The row follows once the object has accepted the record; after a refusal it
                // keeps describing the version the object holds.
                Utils::updateValuesFromRecord(status, record);
                applied = true;
                if (isItem && services_.store.isContextFirstSync()) {
                    if (auto identity = item->itemSyncObject->objectUniqueID()) run.appliedItems.push_back(*identity);
                }
            }
            refused = result == SyncRecordResult::Refused;
        } else if (decision.verdict == SyncUploadGate::Verdict::Deferred) {
            Utils::setDirtyValue(status, decision.markDirty);
        }
    }
    if (refused) {
        park(recordName, record.recordType(), record.recordChangeTag().value_or(std::string()),
             "The record has a field that is missing, of the wrong type or unreadable: it cannot be applied");
    } else if (applied && services_.parked) {
        services_.parked->unpark(recordName);
    }
    if (applied) postRefresh(run);
    advanceProgress(run);
}

void SyncFullPass::applyUnreadableRecord(Run& run, const platform::CKUnreadableRecord& unreadable) {
    // Not seen is not gone: the local copy of a record that cannot be read stays.
    run.seenRecords.insert(unreadable.recordID.recordName());
    park(unreadable.recordID.recordName(), unreadable.recordType, unreadable.recordChangeTag,
         unreadable.error.localizedDescription());
    advanceProgress(run);
}

// Logs when the parked list reports something new, so a record that fails in pass after pass does
// not fill the log; without a parked list each call logs.
void SyncFullPass::park(const std::string& recordName, const std::string& recordType,
                        const std::string& recordChangeTag, const std::string& reason) const {
    if (services_.parked && !services_.parked->park(recordName, recordType, recordChangeTag, reason)) return;
    DDLogWarn("Record {} of type {} could not be read and is set aside; the synchronisation goes on past it: {}",
              recordName, recordType, reason);
}

// Removes the object and its row when the gate admits the deletion. With another verdict both stay
// and the row is marked as owing a deletion, so the deletion is remembered.
void SyncFullPass::applyDeletedRecord(Run& run, const platform::CKRecordID& recordID) {
    if (!run.pageFiles) run.pageFiles = std::make_unique<platform::AtomicWriteBatch>();
    auto states = services_.store.states();
    if (!states) return;
    auto store = services_.store.store();
    // The lookups were filled when the page began, so they have to be told of a deletion that
    // comes after.
    run.pageLookups.recordDeleted(recordID.recordName());
    if (services_.parked) services_.parked->unpark(recordID.recordName());
    if (auto item = states->itemForRecordID(recordID); item && item->itemStatus) {
        auto& status = item->itemStatus;
        const auto decision = SyncUploadGate::decide(SyncActionType::Deletion, Utils::syncDirtyValue(*status),
                                                     Utils::syncInProgressValue(*status));
        if (decision.verdict == SyncUploadGate::Verdict::Admitted) {
            if (item->itemSyncObject) item->itemSyncObject->deleteObject();
            store->moc()->deleteObject(status);
            postRefresh(run);
        } else {
            Utils::setDirtyValue(*status, SyncDirtyValue::kDeletionOwed);
        }
    }
    advanceProgress(run);
}

// The copies are counted and share one date. With 3 files of which 2 are kept, the error line
// reads 2 of 3; an object without files compares 0 with 0 and logs the ordinary warning.
void SyncFullPass::keepLosingLocalVersion(const SyncManagedObject& object, const platform::CKRecord& record) const {
    const auto identity = object.objectUniqueID().value_or("<none>");
    const auto files = object.localVersionFiles();
    const auto date = platform::Date::now();
    size_t kept = 0;
    for (const auto& file : files)
        if (services_.conflicts.keepDiscardedVersion(file, file, date, services_.store.deviceID())) ++kept;
    if (kept == files.size())
        DDLogWarn("The local edit of {} {} lost to record {}: its {} files are kept in {}", object.className(),
                  identity, record.recordID().recordName(), kept, services_.conflicts.folder().string());
    else
        DDLogError("The local edit of {} {} lost to record {}: only {} of its {} files could be kept", object.className(),
                   identity, record.recordID().recordName(), kept, files.size());
}

// Without a handler nothing is counted. 3 records handled of 12 announced give 0.25; an announced
// count of 0 gives 0.0 instead of dividing by zero.
void SyncFullPass::advanceProgress(Run& run) {
    if (!run.progress) return;
    ++run.handled;
    DDLogDebug(">> CloudKit sync progress: {} / {}", run.handled, run.count);
    run.progress(run.count == 0 ? 0.0 : static_cast<double>(run.handled) / static_cast<double>(run.count));
}

void SyncFullPass::postRefresh(const Run& run) const {
    if (services_.store.isContextFirstSync() || run.count < 1) return;
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kRefreshDBNotification);
}

// A failed fetch ends the pass here with fetched and success both false: nothing is removed,
// registered or uploaded, since the set of seen records is incomplete.
void SyncFullPass::fetchEnded(const std::shared_ptr<Run>& run, std::optional<Error> error) {
    // What a failed page applied stays applied and saved; its token was not kept.
    endPage(*run);
    if (run->progress && services_.statusBar) services_.statusBar->cloudKitDownloadingWithProgress(1.0);
    services_.counter->endOperationWithError(error);
    if (error) {
        DDLogWarn("Fetch of the changes failed: {}", error->localizedDescription());
        Outcome outcome;
        outcome.changeCount = run->count;
        outcome.error = std::move(error);
        if (run->done) run->done(std::move(outcome));
        return;
    }
    // Must come before the registration below: a newly pushed object gets a record this fetch
    // could not have seen. Objects without a row are out of its reach and go on to be registered.
    if (run->fromStart) removeCleanObjectsNotSeen(*run);

    std::weak_ptr<SyncFullPass> weakSelf = weak_from_this();
    registerUnknownObjectsWithCompletion([weakSelf, run](bool) {
        auto self = weakSelf.lock();
        if (!self) return;
        DDLogInfo("Start uploading every dirty status");
        self->services_.uploader->uploadDirtyRecordsWithCompletionHandler(
            [weakSelf, run](bool success, std::optional<Error> error) {
                auto self = weakSelf.lock();
                if (!self) return;
                if (!run->appliedItems.empty() && self->services_.redrawThumbnails)
                    self->services_.redrawThumbnails(std::move(run->appliedItems));
                if (!success) DDLogWarn("Fetch error: {}", error ? error->localizedDescription() : std::string());
                Outcome outcome;
                // The fetch has succeeded by now, so a failed upload shows as fetched true and
                // success false.
                outcome.fetched = true;
                outcome.success = success;
                outcome.changeCount = run->count;
                outcome.error = std::move(error);
                if (run->done) run->done(std::move(outcome));
            });
    });
}

// Takes a clean row whose record was not fetched as a sign that the record was deleted elsewhere.
// After a partial fetch this would delete objects that still have records.
void SyncFullPass::removeCleanObjectsNotSeen(const Run& run) {
    auto states = services_.store.states();
    auto store = services_.store.store();
    if (!states || !store) return;
    bool removed = false;
    for (const auto& table : services_.tables()) {
        // Clean means nothing owed, nothing under way and no parking error. Other rows hold local
        // work or a record that could not be applied, and must outlive its absence from the fetch.
        auto rows = states->fetchStatusWithPredicate(platform::NSPredicate::predicateWithFormat(
            "ck_tableName == %@ AND ck_syncStatus == nil AND ck_syncProgress == nil AND ck_parkedError == nil",
            {table}));
        if (!rows) continue;
        for (const auto& row : *rows) {
            const auto recordName = row->ck_recordID();
            if (recordName && run.seenRecords.count(*recordName)) continue;
            if (auto object = states->syncObjectForStatus(*row)) object->deleteObject();
            store->moc()->deleteObject(row);
            removed = true;
        }
    }
    if (!removed) return;
    // Committed before the notification, so observers that read the store find the removals done.
    services_.store.commitCache("removeCleanObjectsNotSeen");
    if (!services_.store.isContextFirstSync())
        platform::NSNotificationCenter::defaultCenter().postNotificationName(kRefreshDBNotification);
}

// Takes the tables one after another, and each has to call next or the chain stops. A missing pass
// or store therefore still calls it, and completion gets true even when pushes fail.
void SyncFullPass::registerUnknownObjectsWithCompletion(std::function<void(bool)> completion) {
    std::weak_ptr<SyncFullPass> weakSelf = weak_from_this();
    ::Utils::executeConsecutiveBlock<std::string>(
        services_.tables(),
        [weakSelf](const std::string& table, std::function<void()> next) {
            auto self = weakSelf.lock();
            auto states = self ? self->services_.store.states() : std::nullopt;
            if (!states) return next();
            auto objects = std::make_shared<std::vector<std::shared_ptr<platform::NSManagedObject>>>(
                states->factory().unregisteredObjectsForClassName(table));
            // Their members are read at once, rather than object by object
            // as each is written into its record.
            if (auto store = self->services_.store.store(); store && store->moc() && !objects->empty()) {
                // The first object's entity speaks for the whole list, as the objects come from
                // one table; the emptiness check keeps front valid.
                for (const auto& relationship : objects->front()->entity().relationships())
                    if (relationship.isToMany()) store->moc()->prefetchMembers(*objects, relationship.name());
            }
            self->pushUnknownObjects(objects, 0, std::move(next));
        },
        [completion = std::move(completion)](bool) {
            if (completion) completion(true);
        });
}

// Pushes one group, then queues itself for the rest. With 450 objects the groups are 0 to 199, 200
// to 399 and 400 to 449, and the last calls next directly. An empty list gives an end of 0, equal
// to its size, and calls next at once.
void SyncFullPass::pushUnknownObjects(std::shared_ptr<std::vector<std::shared_ptr<platform::NSManagedObject>>> objects,
                                      size_t from, std::function<void()> next) {
    auto states = services_.store.states();
    if (!states) return next();
    const size_t end = std::min(objects->size(), from + kObjectsPerTurn);
    for (size_t i = from; i < end; ++i) {
        auto sync = states->factory().syncManagedObjectWithManagedObject((*objects)[i]);
        if (!sync) continue;
        // The answer is not waited for: a failure is logged and neither stops the group nor delays
        // next.
        services_.uploader->pushObjectToCloudKit(sync, [](bool, std::optional<Error> error) {
            if (error) DDLogWarn("ErrorPushObject : {}", error->localizedDescription());
        });
    }
    if (end == objects->size()) return next();
    // The main queue turns between groups: the answers of the records asked
    // so far are taken in, so the service saves them while the next group
    // is written.
    std::weak_ptr<SyncFullPass> weakSelf = weak_from_this();
    platform::DispatchQueue::main()->async([weakSelf, objects, end, next = std::move(next)]() mutable {
        if (auto self = weakSelf.lock()) return self->pushUnknownObjects(objects, end, std::move(next));
        // With the pass gone, next still runs so that the chain of tables reaches its end.
        next();
    });
}

}  // namespace kestrin
