#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Value.h"
#include "sync/cloudkit/AAPLCloudManager.h"
#include "sync/cloudkit/InternetProbe.h"
#include "sync/cloudkit/SyncEngineStore.h"
#include "sync/cloudkit/SyncSpaceReporter.h"
#include "sync/icloud-dropbox/ConflictsFolder.h"

namespace platform {
class NSTimer;
}

namespace kestrin {

class ActivityStatusManager;
class ContextObject;
class SyncFullPass;
class SyncManagedObject;
class SyncOperationCounter;
class SyncParkedRecords;
class SyncRecordUploader;

// The record synchronisation of one store with the cloud record service. The
// store makes it when it connects and keeps it; the engine keeps the store
// only weakly. It sends each committed object (pushObjectToCloudKit), runs
// full passes one at a time (a request during a pass gives exactly one more
// pass after it), answers each "cloudkitPushNotification" with a pass, and
// every 10 seconds sends what is still owed, or retries a pass that failed.
// Once the store is gone every operation completes at once with NO and an
// error. Main thread; completions come on the main queue.
class SyncEngine : public std::enable_shared_from_this<SyncEngine> {
public:
    static constexpr const char* kPushNotification = "cloudkitPushNotification";
    static constexpr const char* kLocalRecordIDOption = "SE_LOCAL_RECORD_ID";
    static constexpr const char* kSyncObjectClassOption = "syncObjectClass";
    static constexpr const char* kManuallySynchronizedOption = "SE_IS_MANUALY_SYNCHRONIZE";
    static constexpr double kDirtyStatusInterval = 10.0;
    // The records set aside are kept beside the change token, in a file
    // named after it with this suffix.
    static constexpr const char* kParkedRecordsSuffix = ".unreadable";

    using Completion = std::function<void(bool, std::optional<platform::Error>)>;
    using PassCompletion = std::function<void(bool)>;
    using ProgressHandler = std::function<void(double)>;

    struct Services {
        AAPLCloudManager::Services cloud;
        // This device's identifier (its key records are its own).
        std::string deviceID;
        std::shared_ptr<ActivityStatusManager> statusBar;
        InternetProbe probe;
        SyncSpaceReporter space;
        // Redraws the thumbnails of items applied during a first
        // synchronisation, once after the pass (may be empty).
        std::function<void(std::vector<std::string>)> redrawThumbnails;
        // Where a local edit that lost to another device's version is kept.
        ConflictsFolder conflicts{ConflictsFolder::defaultLocation()};
    };
    // The app's: its record service, the status-bar manager, the probe of the
    // device's settings and the account-space warnings. No thumbnails are
    // redrawn until the caller sets `redrawThumbnails`.
    static Services appServices(std::string deviceID);

    // The engine of `store`, whose change token lives in `tokenURL`.
    SyncEngine(std::weak_ptr<ContextObject> store, std::filesystem::path tokenURL, Services services);
    ~SyncEngine();
    SyncEngine(const SyncEngine&) = delete;
    SyncEngine& operator=(const SyncEngine&) = delete;

    const std::shared_ptr<AAPLCloudManager>& cloudManager() const { return cloudManager_; }

    // ---- Registration ----
    // Refused (logged) for an entity the store's model lacks or one already registered.
    void registerNSManagedObjectClassToSync(const std::string& className,
                                            std::optional<platform::Value> options = std::nullopt);
    const std::vector<std::string>& registeredClassesToSync() const { return registeredClassesToSync_; }
    std::vector<std::string> tableToBeSync() const;
    bool isClassManuallySync(const std::string& className) const;

    // ---- Local changes ----
    void pushObjectToCloudKit(const std::shared_ptr<SyncManagedObject>& syncObject);
    void pushObjectToCloudKit(const std::shared_ptr<SyncManagedObject>& syncObject, Completion completion);
    void uploadDirtyRecordsWithCompletionHandler(Completion completion = nullptr);
    void startDirtyStatusCleaner();
    void checkIfDirtyStatusWaiting();
    // Forgets the registrations, stops the timer and the push observation,
    // and removes the zone subscription.
    void stopSync();
    bool commitCache();

    // ---- Full passes ----
    void forceInitialSyncWithProgress(ProgressHandler progress, Completion completion);
    void troubleShootingForSynchronizationWithProgress(ProgressHandler progress, PassCompletion completion);
    void syncAllTableUpdate(ProgressHandler progress, PassCompletion completion);
    void registerUnknownObjectsWithCompletion(PassCompletion completion);
    void didReceiveRemoteNotificationInfo(const platform::NSNotification& notification);

    // ---- State ----
    long operationInProgress() const;
    bool isSyncing() const { return isSyncing_; }
    bool atLeastOneSyncIsWaiting() const { return atLeastOneSyncIsWaiting_; }
    bool doesLastFullUpdateFailed() const { return doesLastFullUpdateFailed_; }
    long lastNbChanges() const { return lastNbChanges_; }
    bool isDirtyStatusCleanerRunning() const;
    // The fetched records that could not be read or applied on this device
    // (they stop no pass), kept across launches.
    const SyncParkedRecords& parkedRecords() const { return *parked_; }
    // Why the last fetch failed; none after one that completed.
    const std::optional<platform::Error>& lastFetchError() const { return lastFetchError_; }
    // The last fetch failed because the service's own database is damaged.
    bool isServiceDamaged() const;
    static std::filesystem::path parkedRecordsURL(const std::filesystem::path& tokenURL);

private:
    void coreLogicSynALlTable(ProgressHandler progress, PassCompletion completion);
    void putAllUploadingStatusToDirtyStatus();

    SyncEngineStore store_;
    Services services_;
    std::shared_ptr<AAPLCloudManager> cloudManager_;
    std::shared_ptr<SyncOperationCounter> counter_;
    std::shared_ptr<SyncRecordUploader> uploader_;
    std::shared_ptr<SyncFullPass> pass_;
    std::shared_ptr<SyncParkedRecords> parked_;
    std::optional<platform::Error> lastFetchError_;
    std::vector<std::string> registeredClassesToSync_;
    std::map<std::string, platform::Value> optionForClass_;
    std::shared_ptr<platform::NotificationObserver> pushObservation_;
    std::shared_ptr<platform::NSTimer> dirtyCleanerTimer_;
    // A pass is probing or running: requests wait for exactly one more.
    bool isSyncing_ = false;
    bool atLeastOneSyncIsWaiting_ = false;
    bool doesLastFullUpdateFailed_ = false;
    long lastNbChanges_ = 0;
};

}  // namespace kestrin
