/*
 * Drives the synchronisation of one store with CloudKit: it decides when work runs, while the
 * uploader sends local changes and the full pass fetches. Full passes come from the initial sync,
 * a push, troubleshooting or the timer, and all go through syncAllTableUpdate, which lets one run
 * at a time. The flags isSyncing_, atLeastOneSyncIsWaiting_ and doesLastFullUpdateFailed_ link
 * these entries together. Classes are registered before a pass can cover them, and the engine must
 * be owned by a shared_ptr, since its callbacks reach it through weak pointers.
 */
#include "sync/cloudkit/SyncEngine.h"

#include <algorithm>

#include "items/CategoryInteractionController.h"
#include "platform/cloudkit/CKError.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject.h"
#include "store/SyncRecordStatus.h"
#include "sync/cloudkit/ActivityStatusManager.h"
#include "sync/cloudkit/SyncErrorHandler.h"
#include "sync/cloudkit/SyncFullPass.h"
#include "sync/cloudkit/SyncOperationCounter.h"
#include "sync/cloudkit/SyncParkedRecords.h"
#include "sync/cloudkit/SyncRecordStatus+Utils.h"
#include "sync/cloudkit/SyncRecordUploader.h"

namespace kestrin {

using platform::Error;

SyncEngine::Services SyncEngine::appServices(std::string deviceID) {
    Services services;
    services.cloud = AAPLCloudManager::appServices();
    services.deviceID = std::move(deviceID);
    services.statusBar = ActivityStatusManager::sharedInstance();
    services.probe = InternetProbe(InternetProbe::addressFromSettings(*platform::NSUserDefaults::standardUserDefaults()));
    services.space = SyncSpaceReporter::forApp();
    return services;
}

// Members are initialised in the order of their declaration, not of this list. store_ has to come
// before services_, whose initialiser moves the device ID away, and services_ before cloudManager_
// and counter_, which read it.
SyncEngine::SyncEngine(std::weak_ptr<ContextObject> store, std::filesystem::path tokenURL, Services services)
    : store_(std::move(store), services.deviceID),
      services_(std::move(services)),
      cloudManager_(std::make_shared<AAPLCloudManager>(services_.cloud)),
      counter_(std::make_shared<SyncOperationCounter>(
          services_.statusBar, [store = store_](bool busy) { store.setGatheringSaves(busy); })) {
    // The parked records' path is derived first, because the next line moves tokenURL away.
    parked_ = std::make_shared<SyncParkedRecords>(parkedRecordsURL(tokenURL));
    cloudManager_->setTokenURL(std::move(tokenURL));
    SyncErrorHandler errors(cloudManager_, services_.space);
    uploader_ = std::make_shared<SyncRecordUploader>(
        SyncRecordUploader::Services{store_, cloudManager_, counter_, errors, services_.space, services_.cloud.showAlert});
    // The table list is handed over as a function and not as a value: no class is registered yet
    // at this point.
    pass_ = std::make_shared<SyncFullPass>(SyncFullPass::Services{
        store_, cloudManager_, counter_, uploader_, errors, services_.statusBar,
        [this] { return tableToBeSync(); }, services_.redrawThumbnails, services_.conflicts, parked_});
    // The block holds the bare engine pointer, so the observation must end before the engine does;
    // the destructor and stopSync both reset it.
    pushObservation_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        kPushNotification, nullptr,
        [this](const platform::NSNotification& notification) { didReceiveRemoteNotificationInfo(notification); });
}

SyncEngine::~SyncEngine() {
    // The pass outlives no engine: its table list reads the engine's registrations.
    pushObservation_.reset();
    if (dirtyCleanerTimer_) dirtyCleanerTimer_->invalidate();
    // Calls cut off by the engine's end leave their gathered saves owed.
    store_.setGatheringSaves(false);
}

// The file lies beside the token file: for "dir/token" the result is "dir/token" with
// kParkedRecordsSuffix appended, so each token file name has its own.
std::filesystem::path SyncEngine::parkedRecordsURL(const std::filesystem::path& tokenURL) {
    return tokenURL.parent_path() / (tokenURL.filename().string() + kParkedRecordsSuffix);
}

// Judged by the last finished pass: one that fetched clears the error, one that did not stores its
// own. A pass given up for lack of internet leaves it as it was.
bool SyncEngine::isServiceDamaged() const { return platform::CKError::isServiceDamaged(lastFetchError_); }

// ---- Registration ----

void SyncEngine::registerNSManagedObjectClassToSync(const std::string& className,
                                                    std::optional<platform::Value> options) {
    // The store's model, known from its making on: a store connected as it
    // opens has no database context yet.
    auto store = store_.store();
    const auto& model = store ? store->managedObjectModel() : nullptr;
    const auto* entity = model ? model->entityNamed(className) : nullptr;
    if (!entity) {
        DDLogError("Unable to register {} as it is not a subclass of NSManagedObject", className);
        return;
    }
    // A second registration is refused whole, so the options given the first time stay in force.
    if (std::find(registeredClassesToSync_.begin(), registeredClassesToSync_.end(), className) !=
        registeredClassesToSync_.end()) {
        DDLogError("Unable to register {} as it is already registered", className);
        return;
    }
    registeredClassesToSync_.push_back(className);
    if (options) optionForClass_[className] = std::move(*options);
}

// A class registered without options, or without this one, is synchronised automatically.
bool SyncEngine::isClassManuallySync(const std::string& className) const {
    const auto found = optionForClass_.find(className);
    return found != optionForClass_.end() && found->second[kManuallySynchronizedOption].boolOr(false);
}

// Worked out afresh on each call, in the order of registration, so that later registrations and
// stopSync take effect.
std::vector<std::string> SyncEngine::tableToBeSync() const {
    std::vector<std::string> tables;
    for (const auto& name : registeredClassesToSync_)
        if (!isClassManuallySync(name)) tables.push_back(name);
    return tables;
}

// ---- Local changes ----

void SyncEngine::pushObjectToCloudKit(const std::shared_ptr<SyncManagedObject>& syncObject) {
    // Nobody waits for this result, so a failure is only logged.
    pushObjectToCloudKit(syncObject, [](bool, std::optional<Error> error) {
        if (error) DDLogWarn("ErrorPushObject : {}", error->localizedDescription());
    });
}

void SyncEngine::pushObjectToCloudKit(const std::shared_ptr<SyncManagedObject>& syncObject, Completion completion) {
    uploader_->pushObjectToCloudKit(syncObject, std::move(completion));
}

void SyncEngine::uploadDirtyRecordsWithCompletionHandler(Completion completion) {
    uploader_->uploadDirtyRecordsWithCompletionHandler(std::move(completion));
}

bool SyncEngine::commitCache() { return store_.commitCache("commitCache"); }

long SyncEngine::operationInProgress() const { return counter_->operationInProgress(); }

void SyncEngine::startDirtyStatusCleaner() {
    platform::assertMainQueue();
    // A repeated start replaces the timer; otherwise two would tick side by side.
    if (dirtyCleanerTimer_) dirtyCleanerTimer_->invalidate();
    // A strong pointer in the repeating timer would keep the engine alive, and the destructor that
    // stops the timer would never run.
    std::weak_ptr<SyncEngine> weakSelf = weak_from_this();
    dirtyCleanerTimer_ = platform::NSTimer::scheduledTimerWithTimeInterval(
        kDirtyStatusInterval, true, [weakSelf](platform::NSTimer&) {
            if (auto self = weakSelf.lock()) self->checkIfDirtyStatusWaiting();
        });
}

bool SyncEngine::isDirtyStatusCleanerRunning() const { return dirtyCleanerTimer_ && dirtyCleanerTimer_->isValid(); }

// One tick of the timer. A full pass that failed to fetch is repeated first, and dirty rows are
// then left to a later tick; otherwise one dirty row is enough to start the upload of dirty
// records.
void SyncEngine::checkIfDirtyStatusWaiting() {
    if (doesLastFullUpdateFailed_) return syncAllTableUpdate(nullptr, nullptr);
    auto states = store_.states();
    if (!states || !states->oldestDirtyStatus()) return;
    DDLogInfo("start handling a dirty status");
    uploadDirtyRecordsWithCompletionHandler(nullptr);
}

// Without registrations tableToBeSync answers an empty list, and without timer and observation
// neither a tick nor a push starts a pass. The answer to the unsubscription is ignored.
void SyncEngine::stopSync() {
    registeredClassesToSync_.clear();
    optionForClass_.clear();
    if (dirtyCleanerTimer_) dirtyCleanerTimer_->invalidate();
    dirtyCleanerTimer_.reset();
    pushObservation_.reset();
    cloudManager_->unsubscribeWithCompletionHandler([](auto, auto, auto) {});
}

// ---- Full passes ----

void SyncEngine::putAllUploadingStatusToDirtyStatus() {
    auto states = store_.states();
    if (!states) return;
    // A row marked kUpdateUnderWay ends as kUpdateOwed with nothing under way, and is then found
    // by the search for dirty rows. Creation and deletion keep their kind in the same way.
    for (const auto& status : states->allUploadingStatus()) {
        // A call cut off by the end of an earlier launch is owed again.
        switch (Utils::syncInProgressValue(*status)) {
            case SyncProgressValue::kCreationUnderWay:
                Utils::setDirtyValue(*status, SyncDirtyValue::kCreationOwed);
                break;
            case SyncProgressValue::kUpdateUnderWay: Utils::setDirtyValue(*status, SyncDirtyValue::kUpdateOwed); break;
            case SyncProgressValue::kDeletionUnderWay:
                Utils::setDirtyValue(*status, SyncDirtyValue::kDeletionOwed);
                break;
            default: break;
        }
        // Cleared for each row, also for one whose progress value matched no case and whose dirty
        // value was left alone.
        Utils::setSyncInProgressValue(*status, SyncProgressValue::kNothingUnderWay);
    }
    // One save after the loop covers all rows.
    store_.commitCache("putAllUploadingStatusToDirtyStatus");
}

// The steps depend on each other: the cloud set-up must succeed before anything else, then
// interrupted calls are marked as owed, and only then do the timer and the full pass start. A
// failed set-up goes to the completion with its error and starts neither.
void SyncEngine::forceInitialSyncWithProgress(ProgressHandler progress, Completion completion) {
    if (!store_.store()) {
        if (completion) completion(false, SyncEngineStore::noStoreError());
        return;
    }
    std::weak_ptr<SyncEngine> weakSelf = weak_from_this();
    cloudManager_->initCloudKitWithCompletion([weakSelf, progress = std::move(progress),
                                               completion = std::move(completion)](bool ok,
                                                                                   std::optional<Error> error) {
        auto self = weakSelf.lock();
        // When the engine has gone in the meantime, the completion is not called.
        if (!self) return;
        if (!ok) {
            if (completion) completion(false, std::move(error));
            return;
        }
        // Has to precede the pass: once new calls are under way, their rows could not be told from
        // those an earlier launch left behind.
        self->putAllUploadingStatusToDirtyStatus();
        self->startDirtyStatusCleaner();
        self->lastNbChanges_ = 0;
        self->syncAllTableUpdate(progress, [completion, error](bool success) {
            if (completion) completion(success, error);
        });
    });
}

void SyncEngine::troubleShootingForSynchronizationWithProgress(ProgressHandler progress, PassCompletion completion) {
    cloudManager_->reset();
    syncAllTableUpdate(std::move(progress), std::move(completion));
}

// Start of each full pass. A request without a store, or during another pass, is answered with
// false at once.
void SyncEngine::syncAllTableUpdate(ProgressHandler progress, PassCompletion completion) {
    platform::assertMainQueue();
    if (!store_.store()) {
        if (completion) completion(false);
        return;
    }
    if (isSyncing_) {
        // Only the fact is noted, not the handlers. Three requests during one pass set the same
        // flag and lead to a single further pass.
        atLeastOneSyncIsWaiting_ = true;
        if (completion) completion(false);
        return;
    }
    // Taken before the probe: two requests while it runs must not start two passes.
    isSyncing_ = true;
    std::weak_ptr<SyncEngine> weakSelf = weak_from_this();
    services_.probe.isInternetAvailable([weakSelf, progress = std::move(progress),
                                         completion = std::move(completion)](bool available) mutable {
        auto self = weakSelf.lock();
        if (!self) return;
        if (!available) {
            DDLogInfo("No internet: the full pass waits for the next timer tick");
            // No pass has begun, so the engine is freed here. The failure flag makes the next
            // checkIfDirtyStatusWaiting ask for a full pass again, which also covers the waiting
            // requests dropped here.
            self->isSyncing_ = false;
            self->atLeastOneSyncIsWaiting_ = false;
            self->doesLastFullUpdateFailed_ = true;
            if (completion) completion(false);
            return;
        }
        self->coreLogicSynALlTable(std::move(progress), std::move(completion));
    });
}

// Runs the pass and settles the state after it. isSyncing_ must already be set by the caller; it
// is cleared only when the outcome arrives.
void SyncEngine::coreLogicSynALlTable(ProgressHandler progress, PassCompletion completion) {
    std::weak_ptr<SyncEngine> weakSelf = weak_from_this();
    pass_->run(std::move(progress), [weakSelf, completion = std::move(completion)](SyncFullPass::Outcome outcome) {
        auto self = weakSelf.lock();
        if (!self) return;
        // Stored before the completion runs, because the completion of a push reads this count.
        self->lastNbChanges_ = outcome.changeCount;
        // Only the fetch decides on a repeat by the timer: a pass that fetched but answers success
        // as false is not repeated for that reason.
        self->doesLastFullUpdateFailed_ = !outcome.fetched;
        self->lastFetchError_ = outcome.fetched ? std::nullopt : outcome.error;
        // Must be cleared before the restart below, which would otherwise take this pass for a
        // running one and merely note itself as waiting.
        self->isSyncing_ = false;
        if (!outcome.fetched) {
            // A waiting request stays noted here until a later pass fetches or a probe finds no
            // internet.
            if (completion) completion(false);
            return;
        }
        if (self->atLeastOneSyncIsWaiting_) {
            self->atLeastOneSyncIsWaiting_ = false;
            // The completion goes along to the further pass and is called with that one's result,
            // so the caller is answered once. The flag is cleared beforehand, or the further pass
            // would be followed by yet another.
            self->syncAllTableUpdate(nullptr, completion);
            return;
        }
        if (completion) completion(outcome.success);
    });
}

void SyncEngine::registerUnknownObjectsWithCompletion(PassCompletion completion) {
    if (!store_.store()) {
        if (completion) completion(false);
        return;
    }
    pass_->registerUnknownObjectsWithCompletion(std::move(completion));
}

// The content of the push is not read; whatever it announces, a full pass fetches it.
void SyncEngine::didReceiveRemoteNotificationInfo(const platform::NSNotification&) {
    std::weak_ptr<SyncEngine> weakSelf = weak_from_this();
    syncAllTableUpdate(nullptr, [weakSelf](bool success) {
        auto self = weakSelf.lock();
        // A pass that succeeded with 0 changes posts nothing, and 1 is enough to post. When
        // another pass is already running, success is false at once and nothing is posted from
        // here.
        if (self && success && self->lastNbChanges_ >= 1)
            platform::NSNotificationCenter::defaultCenter().postNotificationName(kRefreshDBNotification);
    });
}

}  // namespace kestrin
