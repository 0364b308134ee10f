/*
 * Sends local changes to CloudKit and keeps their record state rows in step. A single change
 * enters through pushObjectToCloudKit, owed rows through the upload loop; both ask the gate, clear
 * the owed mark and go on to handleActionType, which picks creation, update or deletion. Each of
 * these stores its progress value before its asynchronous calls start. The answer then settles the
 * row, commits it, ends the counted operation and calls the completion, in that order. Owed marks
 * set while a call is under way are read when it ends, so they must not be cleared in between.
 */
#include "sync/cloudkit/SyncRecordUploader.h"

#include "items/CategoryInteractionController.h"
#include "platform/cloudkit/CKError.h"
#include "platform/cloudkit/CKRecord.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject.h"
#include "store/SyncRecordStatus.h"
#include "sync/cloudkit/CloudKitErrorClassifier.h"
#include "sync/cloudkit/SyncManagedObject.h"
#include "sync/cloudkit/SyncOperationCounter.h"
#include "sync/cloudkit/SyncRecordStatus+Utils.h"

namespace kestrin {

using platform::Error;

namespace {

// Engine error codes of failures while a creation is owed.
constexpr long kUpdateFailedWhileCreationOwed = 10;
// This code and the one above also stand for a call that ended with neither a record nor an error,
// whatever is owed then.
constexpr long kCreationFailedWhileCreationOwed = 20;
// The object cannot be written into a record: sending it again would fail the same way.
constexpr long kObjectNotWritable = 40;

std::string identityOf(const std::shared_ptr<SyncManagedObject>& syncObject) {
    auto identity = syncObject ? syncObject->objectUniqueID() : std::nullopt;
    return identity.value_or("<none>");
}

// The result is not only logged: parkIfPermanent stores it in the row as the parked error.
std::string describe(const std::optional<Error>& error) {
    return error ? error->domain + " " + std::to_string(error->code) + ": " + error->localizedDescription()
                 : std::string("none");
}

}  // namespace

Error SyncRecordUploader::engineError(long code, const std::string& description) {
    return Error::withDescription(kSyncEngineErrorDomain, code, description);
}

// Every value but an owed creation or deletion gives an update, including nothing owed. The loop
// passes the value of an owed row, so that default is meant for an owed update.
SyncActionType SyncRecordUploader::actionTypeForSyncDirtyValue(int64_t dirty) {
    if (dirty == SyncDirtyValue::kCreationOwed) return SyncActionType::Creation;
    if (dirty == SyncDirtyValue::kDeletionOwed) return SyncActionType::Deletion;
    return SyncActionType::Update;
}

// Wraps the write error under the engine's own domain and code, by which parkIfPermanent
// recognises it. The original domain and code are lost; only the description is kept.
Error SyncRecordUploader::notWritable(const Error& writeError) {
    return engineError(kObjectNotWritable, "The object cannot be written into a record: " +
                                               writeError.localizedDescription());
}

// Marks the row so that the loop passes over it, while its owed mark stays. It does not commit:
// callers do so afterwards, together with their other changes to the row. Without a row there is
// nothing to park.
void SyncRecordUploader::parkIfPermanent(const Status& status, const std::optional<Error>& error) const {
    const bool unwritable = error && error->domain == kSyncEngineErrorDomain && error->code == kObjectNotWritable;
    if (!status || !(unwritable || CloudKitErrorClassifier::isPermanentFailure(error))) return;
    DDLogWarn("Record state of {} parked: {}", status->ck_localID().value_or("<none>"), describe(error));
    status->setck_parkedError(describe(error));
    if (error->code == 27 && services_.space.itemTooBig) services_.space.itemTooBig();
}

// ---- One local change ----

void SyncRecordUploader::pushObjectToCloudKit(const Object& syncObject, Completion completion) {
    platform::assertMainQueue();
    // No states means no open store; a null object gets the same answer.
    auto states = services_.store.states();
    if (!states || !syncObject) {
        if (completion) completion(false, SyncEngineStore::noStoreError());
        return;
    }
    // A row may be missing, since one is made only when a creation has written its record. A row
    // without a record ID counts as not created yet, so the action stays a creation.
    Status status = states->getStatusForSyncObject(syncObject);
    SyncActionType action = SyncActionType::Creation;
    // An object inserted and deleted again before any save has left its context.
    const auto& object = syncObject->managedObject();
    if (syncObject->isDeleted() || !object || !object->hasManagedObjectContext())
        action = SyncActionType::Deletion;
    else if (status && status->ck_recordID())
        action = SyncActionType::Update;

    if (action == SyncActionType::Deletion && !status) {
        // Never sent: nothing of it is on the service.
        DDLogInfo("Deleting {} that was never sent: nothing to delete remotely", identityOf(syncObject));
        if (completion) completion(true, std::nullopt);
        return;
    }
    if (status && status->ck_parkedError()) {
        // The object changed: what the service refused may now pass.
        status->setck_parkedError(std::nullopt);
    }
    // On false the gate step has already called the completion, so it must not be called again
    // here. It takes the completion by reference, which leaves it whole for the move below.
    if (!handlePreviousStuffForAction(action, syncObject, status, completion)) return;
    // Cleared before the call starts, and only after the gate has read it. From here on, a mark
    // found when the answer comes was set by a change made meanwhile, and the end handlers can
    // tell it from the change being sent.
    if (status) Utils::setDirtyValue(*status, SyncDirtyValue::kNothingOwed);
    services_.store.commitCache("pushObjectToCloudKit");
    handleActionType(action, syncObject, status, std::move(completion));
}

// Returns true only when the action may start now. Otherwise it has answered the completion
// itself: a deferred change gives false without an error, a refused one false with the gate's
// code. An absent row is passed to the gate as nothing owed and nothing under way.
bool SyncRecordUploader::handlePreviousStuffForAction(SyncActionType action, const Object& syncObject,
                                                      const Status& status, const Completion& completion) {
    const int64_t dirty = status ? Utils::syncDirtyValue(*status) : SyncDirtyValue::kNothingOwed;
    const int64_t progress = status ? Utils::syncInProgressValue(*status) : SyncProgressValue::kNothingUnderWay;
    const auto decision = SyncUploadGate::decide(action, dirty, progress);
    const auto actionNumber = static_cast<int64_t>(action);
    switch (decision.verdict) {
        case SyncUploadGate::Verdict::Admitted:
            DDLogInfo("Go action:{}, object:{}", actionNumber, identityOf(syncObject));
            return true;
        case SyncUploadGate::Verdict::Deferred:
            DDLogInfo("{}:{}", decision.markDirty == SyncDirtyValue::kDeletionOwed ? "dirty delete" : "dirty update", identityOf(syncObject));
            // The change is not lost: the mark stays in the row, and the loop sends it later. This
            // needs a row, so the gate may defer only where something is owed or under way.
            Utils::setDirtyValue(*status, decision.markDirty);
            services_.store.commitCache("handlePreviousStuffForAction");
            DDLogInfo("No go action:{}", actionNumber);
            if (completion) completion(false, std::nullopt);
            return false;
        case SyncUploadGate::Verdict::Refused:
            DDLogInfo("No go action:{}", actionNumber);
            if (completion)
                completion(false, engineError(decision.refusalCode, "The change waits for another one of its record."));
            return false;
    }
    return false;
}

void SyncRecordUploader::handleActionType(SyncActionType action, const Object& syncObject, const Status& status,
                                          Completion completion) {
    // The loop can find a row whose object no longer exists. An owed creation or update of it then
    // becomes a deletion, which removes the remote record and the row; otherwise the row would
    // stay owed with nothing to write.
    if (action != SyncActionType::Deletion && !syncObject) {
        DDLogWarn("Recover from unexpected case of update or creation with syncManagedObject null");
        action = SyncActionType::Deletion;
    }
    switch (action) {
        case SyncActionType::Creation:
            return createRecordFromSyncObject(syncObject, status, std::move(completion));
        case SyncActionType::Update:
            if (status) return updateObject(syncObject, status, std::move(completion));
            // An update without a row has no record ID to fetch by, so it starts as a creation,
            // which also makes the row.
            return createRecordFromSyncObject(syncObject, status, std::move(completion));
        case SyncActionType::Deletion:
            if (status) return deleteObjectWithCurrentStatus(status, std::move(completion));
            if (completion) completion(true, std::nullopt);
            return;
    }
}

// ---- Creation ----

void SyncRecordUploader::createRecordFromSyncObject(const Object& syncObject, Status status, Completion completion) {
    DDLogInfo("start creating object : {}", identityOf(syncObject));
    // Counts the operation as begun. The paths below end it once each, either here, in the
    // lookup's answer or in creationEnded.
    services_.counter->startOperation();
    auto record = services_.cloudManager->recordWithType(syncObject->className());
    if (!record) {
        if (services_.showAlert)
            services_.showAlert(platform::NSLocalizedString(AAPLCloudManager::kZoneNotFoundTitleKey),
                                platform::NSLocalizedString(AAPLCloudManager::kZoneNotFoundMessageKey));
        services_.counter->endOperationWithError(std::nullopt);
        if (completion) completion(false, std::nullopt);
        return;
    }
    Error writeError;
    if (!syncObject->updateRecord(*record, &writeError)) {
        const auto error = notWritable(writeError);
        DDLogError("creating object failed : {} ({})", identityOf(syncObject), error.localizedDescription());
        // Without a row nothing is remembered of the failure; only the completion's error tells of
        // it.
        if (status) {
            // What the loop cleared stays owed, and parked.
            Utils::setDirtyValue(*status, SyncDirtyValue::kCreationOwed);
            parkIfPermanent(status, error);
            services_.store.commitCache("createRecordFromSyncObject");
        }
        services_.counter->endOperationWithError(error);
        if (completion) completion(false, error);
        return;
    }
    auto states = services_.store.states();
    // The row is made from the filled record, so an object that cannot be written leaves no row
    // behind.
    if (!status && states) status = states->makeStatusWithRecord(*record, *syncObject);
    if (!status) {
        services_.counter->endOperationWithError(SyncEngineStore::noStoreError());
        if (completion) completion(false, SyncEngineStore::noStoreError());
        return;
    }
    DDLogInfo("creation status :{}", status->ck_recordID().value_or("<none>"));
    // Stored before the lookup starts, so that a change arriving in the meantime is judged by the
    // gate against a creation under way.
    Utils::setSyncInProgressValue(*status, SyncProgressValue::kCreationUnderWay);
    services_.store.commitCache("createRecordFromSyncObject");

    // Pending calls do not keep the uploader alive. Once it is gone, their answers are dropped and
    // the completion is not called.
    std::weak_ptr<SyncRecordUploader> weakSelf = weak_from_this();
    // Looks for a record of the same identity first, as an earlier creation may have reached the
    // service without its answer arriving here. An error ends the creation, no record leads to the
    // save, and a found one is taken instead of sending a second.
    services_.cloudManager->itemIDAlreadyPushedOnCloudKit(
        syncObject->objectUniqueID().value_or(""), syncObject->objectIDKey(),
        [weakSelf, syncObject, status, record, completion = std::move(completion)](
            std::shared_ptr<platform::CKRecord> existing, std::optional<Error> error) mutable {
            auto self = weakSelf.lock();
            if (!self) return;
            if (error) return self->creationEnded(syncObject, status, std::move(error), std::move(completion));
            if (!existing) return self->saveNewRecord(syncObject, status, record, std::move(completion));
            DDLogInfo("object already on iCloud : {}", identityOf(syncObject));
            // With a change owed since the lookup began, the row does not take over the found
            // record's values. The owed mark itself is not touched, so the loop still finds the
            // row.
            if (Utils::syncDirtyValue(*status) == SyncDirtyValue::kNothingOwed) Utils::updateValuesFromRecord(*status, *existing);
            if (self->services_.space.accountHasNowFreeSpace) self->services_.space.accountHasNowFreeSpace();
            Utils::setSyncInProgressValue(*status, SyncProgressValue::kNothingUnderWay);
            self->services_.store.commitCache("createRecordFromSyncObject");
            self->services_.counter->endOperationWithError(std::nullopt);
            if (completion) completion(true, std::nullopt);
        });
}

// Second half of a creation: the operation is already counted and progress already set, so it must
// do neither. Both are settled in creationEnded.
void SyncRecordUploader::saveNewRecord(const Object& syncObject, const Status& status,
                                       std::shared_ptr<platform::CKRecord> record, Completion completion) {
    std::weak_ptr<SyncRecordUploader> weakSelf = weak_from_this();
    services_.cloudManager->saveRecord(
        std::move(record), [weakSelf, syncObject, status, completion = std::move(completion)](
                               std::shared_ptr<platform::CKRecord> saved, std::optional<Error> error) mutable {
            auto self = weakSelf.lock();
            if (!self) return;
            if (saved) {
                DDLogInfo("creating object succeed : {}", identityOf(syncObject));
                Utils::updateValuesFromRecord(*status, *saved);
                if (self->services_.space.accountHasNowFreeSpace) self->services_.space.accountHasNowFreeSpace();
                // A returned record decides: an error delivered beside it is dropped, since
                // creationEnded takes any error for a failure.
                error.reset();
            } else if (!error) {
                // Without an error creationEnded would report success, so an answer with neither
                // record nor error is given one.
                error = engineError(kCreationFailedWhileCreationOwed, "The record was not saved.");
            }
            self->creationEnded(syncObject, status, std::move(error), std::move(completion));
        });
}

// Common end of a failed lookup and of a save, good or bad. Two errors are kept apart: the one
// that occurred goes to the log, the error handler, parking and the counter, while the completion
// may get an engine error in its place.
void SyncRecordUploader::creationEnded(const Object& syncObject, const Status& status, std::optional<Error> error,
                                       Completion completion) {
    std::optional<Error> answered = error;
    if (error) {
        DDLogWarn("creating object failed : {} ({})", identityOf(syncObject), describe(error));
        services_.errors.handleError(*error);
        // Read only now, as a change may have been marked during the call. An owed deletion is
        // kept, because the failed creation must not replace it. An owed update turns into an owed
        // creation, since no record was saved that could be updated; nothing owed becomes an owed
        // creation too.
        const int64_t dirty = Utils::syncDirtyValue(*status);
        if (dirty == SyncDirtyValue::kCreationOwed) {
            answered = engineError(kCreationFailedWhileCreationOwed, "The owed creation failed again.");
        } else if (dirty == SyncDirtyValue::kDeletionOwed) {
            DDLogInfo("creation -> dirty delete :{}", identityOf(syncObject));
        } else {
            DDLogInfo("{} :{}", dirty == SyncDirtyValue::kUpdateOwed ? "creation -> dirty create" : "creation -> dirty create 2",
                      identityOf(syncObject));
            Utils::setDirtyValue(*status, SyncDirtyValue::kCreationOwed);
        }
        // Judged by the error that occurred, not by the one answered: code 20 in its place would
        // hide a permanent failure.
        parkIfPermanent(status, error);
    }
    // Progress, commit and counter come before the completion, because in the loop the completion
    // starts the next row at once. On success an owed mark set meanwhile stays for a later upload.
    Utils::setSyncInProgressValue(*status, SyncProgressValue::kNothingUnderWay);
    services_.store.commitCache("createRecordFromSyncObject");
    services_.counter->endOperationWithError(error);
    if (completion) completion(!error, error ? answered : std::nullopt);
}

// ---- Update ----

void SyncRecordUploader::updateObject(const Object& syncObject, const Status& status, Completion completion) {
    DDLogInfo("start update object : {}", identityOf(syncObject));
    services_.counter->startOperation();
    Utils::setSyncInProgressValue(*status, SyncProgressValue::kUpdateUnderWay);
    services_.store.commitCache("updateObject");

    std::weak_ptr<SyncRecordUploader> weakSelf = weak_from_this();
    auto finish = [weakSelf, syncObject, status, completion = std::move(completion)](
                      std::shared_ptr<platform::CKRecord> saved, std::optional<Error> error) {
        auto self = weakSelf.lock();
        if (!self) return;
        std::optional<Error> answered = error;
        if (saved) {
            DDLogInfo("update object succeed : {}", identityOf(syncObject));
            Utils::updateValuesFromRecord(*status, *saved);
            if (self->services_.space.accountHasNowFreeSpace) self->services_.space.accountHasNowFreeSpace();
        } else {
            // The log, the error handler and parking need an error to work with, so a missing one
            // is made up here.
            if (!error) error = engineError(kUpdateFailedWhileCreationOwed, "The record was not saved.");
            DDLogWarn("update object failed : {} ({})", identityOf(syncObject), describe(error));
            self->services_.errors.handleError(*error);
            // Only a row with nothing owed gets the update mark back. An owed creation or deletion
            // set meanwhile asks for more than an update and is left as it is, and an owed update
            // already says the same.
            const int64_t dirty = Utils::syncDirtyValue(*status);
            if (dirty == SyncDirtyValue::kCreationOwed)
                answered = engineError(kUpdateFailedWhileCreationOwed, "The update failed while a creation is owed.");
            else if (dirty == SyncDirtyValue::kNothingOwed)
                Utils::setDirtyValue(*status, SyncDirtyValue::kUpdateOwed);
            self->parkIfPermanent(status, error);
        }
        Utils::setSyncInProgressValue(*status, SyncProgressValue::kNothingUnderWay);
        self->services_.store.commitCache("updateObject");
        // As in a creation, the saved record decides: an error beside it reaches neither the
        // counter nor the completion.
        self->services_.counter->endOperationWithError(saved ? std::nullopt : error);
        if (completion) completion(saved != nullptr, saved ? std::nullopt : answered);
    };

    // The server's current record is fetched and the object written into it,
    // so the save carries the change tag the service expects.
    auto cloud = services_.cloudManager;
    cloud->fetchRecordWithID(
        status->ck_recordID().value_or(""),
        [cloud, syncObject, finish = std::move(finish)](std::shared_ptr<platform::CKRecord> current,
                                                        std::optional<Error> error) mutable {
            // The callback holds the cloud manager itself and uses no member of the uploader. If
            // the uploader goes away in between, the save still goes out, and only finish drops
            // its answer.
            if (!current) return finish(nullptr, std::move(error));
            Error writeError;
            // Nothing has been sent at this point. The wrapped error makes finish park the row, as
            // writing the object again would fail alike.
            if (!syncObject->updateRecord(*current, &writeError)) return finish(nullptr, notWritable(writeError));
            cloud->saveRecord(std::move(current), std::move(finish));
        });
}

// ---- Deletion ----

void SyncRecordUploader::deleteObjectWithCurrentStatus(const Status& status, Completion completion) {
    services_.counter->startOperation();
    Utils::setSyncInProgressValue(*status, SyncProgressValue::kDeletionUnderWay);
    services_.store.commitCache("deleteObjectWithCurrentStatus");

    std::weak_ptr<SyncRecordUploader> weakSelf = weak_from_this();
    auto finish = [weakSelf, status, completion = std::move(completion)](std::optional<Error> error) {
        auto self = weakSelf.lock();
        if (!self) return;
        bool result = true;
        // An unknown item is already gone from the service, which is what the deletion wanted, so
        // it counts as success. The counter and the completion still receive that error, together
        // with a result of true: callers must go by the result.
        if (error && error->code != platform::CKErrorUnknownItem) {
            DDLogWarn("delete object failed  ({})", describe(error));
            self->services_.errors.handleError(*error);
            // The caller cleared the mark before sending, so it has to be set again for the loop
            // to find the row.
            Utils::setDirtyValue(*status, SyncDirtyValue::kDeletionOwed);
            Utils::setSyncInProgressValue(*status, SyncProgressValue::kNothingUnderWay);
            self->parkIfPermanent(status, error);
            result = false;
        } else {
            DDLogInfo("Delete object successful");
            // The object is looked up through the row, so it must go before the row does. Deleting
            // the row also removes its progress value, which is why this branch does not reset it.
            // The commit below saves both deletions together.
            self->deleteLocalObjectOf(*status);
            if (auto store = self->services_.store.store(); store && store->moc()) store->moc()->deleteObject(status);
        }
        self->services_.store.commitCache("deleteObjectWithCurrentStatus");
        self->services_.counter->endOperationWithError(error);
        if (completion) completion(result, error);
    };
    auto cloud = services_.cloudManager;
    // The record is fetched first because the delete call takes the record itself. If the fetch
    // gives neither a record nor an error, finish counts the deletion as done.
    cloud->fetchRecordWithID(status->ck_recordID().value_or(""),
                             [cloud, finish = std::move(finish)](std::shared_ptr<platform::CKRecord> record,
                                                                 std::optional<Error> error) mutable {
                                 if (!record) return finish(std::move(error));
                                 cloud->deleteRecord(record, [finish = std::move(finish)](
                                                                 std::optional<platform::CKRecordID>,
                                                                 std::optional<Error> error) { finish(error); });
                             });
}

void SyncRecordUploader::deleteLocalObjectOf(const SyncRecordStatus& status) const {
    // A deletion fetched while a call of the object was under way was left
    // owed, and the object kept until now.
    auto states = services_.store.states();
    auto object = states ? states->syncObjectForStatus(status) : nullptr;
    // After an ordinary local deletion the object is missing or already deleted, and no
    // notification is posted. One is posted only when an object is deleted here, and before finish
    // commits the context.
    if (!object || object->isDeleted()) return;
    DDLogInfo("The record of {} is deleted: the object goes too", status.ck_localID().value_or("<none>"));
    object->deleteObject();
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kRefreshDBNotification);
}

// ---- The loop over owed rows ----

void SyncRecordUploader::uploadDirtyRecordsWithCompletionHandler(Completion completion) {
    DDLogInfo("loop upload every dirty status");
    // The completion is shared because the step for each row carries it on, while only the step
    // that ends the loop calls it.
    uploadNextDirtyStatus(std::make_shared<Completion>(std::move(completion)));
}

// Handles one row and goes on from that row's completion, so two rows of the loop are never under
// way together. The oldest owed row is asked for anew each time, so rows marked meanwhile are
// included. Progress rests on each round clearing the row's mark or parking it; otherwise the same
// row would come up again.
void SyncRecordUploader::uploadNextDirtyStatus(std::shared_ptr<Completion> completion) {
    auto states = services_.store.states();
    if (!states) {
        if (*completion) (*completion)(false, SyncEngineStore::noStoreError());
        return;
    }
    Status status = states->oldestDirtyStatus();
    if (!status) {
        if (*completion) (*completion)(true, std::nullopt);
        return;
    }
    const auto action = actionTypeForSyncDirtyValue(Utils::syncDirtyValue(*status));
    Object syncObject = states->syncObjectForStatus(*status);
    std::weak_ptr<SyncRecordUploader> weakSelf = weak_from_this();
    // Success is tested first: after a deletion the row is already deleted from the context, and
    // its parked error is then not read. Any other failure ends the loop with false and leaves the
    // remaining rows owed, and so does a row the gate defers or refuses.
    Completion next = [weakSelf, status, completion](bool success, std::optional<Error> error) {
        auto self = weakSelf.lock();
        if (!self) return;
        // A parked row is skipped from now on: the loop goes on with the next.
        if (success || status->ck_parkedError()) return self->uploadNextDirtyStatus(completion);
        if (*completion) (*completion)(false, std::move(error));
    };
    // The gate must see the owed mark, so it is asked before the mark is cleared. When it says no
    // it has already called next, which ends the loop or, for a parked row, moves on.
    if (!handlePreviousStuffForAction(action, syncObject, status, next)) return;
    Utils::setDirtyValue(*status, SyncDirtyValue::kNothingOwed);
    services_.store.commitCache("uploadDirstyStatus");
    handleActionType(action, syncObject, status, std::move(next));
}

}  // namespace kestrin
