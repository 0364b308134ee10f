/*
 * Ties the connection state of a store to the life of its sync engine and to the account details
 * kept through ICloudContextUtils. Switching the connection on makes an engine, which then takes
 * single changes from commitObject and full runs from startFullSynchronizationWithHandler;
 * switching it off stops and drops that engine. Separate connect and disconnect steps record and
 * clear the linked account and the iCloud setting. The methods that use the engine assert the main
 * queue, and syncEngine_ has no lock of its own.
 */
#include "sync/icloud-dropbox/IcloudContextObject.h"

#include <utility>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "store/RemoteContextKind.h"
#include "sync/icloud-dropbox/ICloudContextUtils.h"
#include "sync/icloud-dropbox/ICloudSyncStatusFile.h"

namespace kestrin {

// The kind is held weakly, so a store does not keep it alive; contextClass() gives null once its
// last owner has gone.
IcloudContextObject::IcloudContextObject(std::shared_ptr<RemoteContextKind> kind, EngineServices engineServices,
                                         LocalChangeMaker localChanges)
    : kind_(std::move(kind)), engineServices_(std::move(engineServices)), localChanges_(std::move(localChanges)) {}

// The engine stops its query and timer as it goes.
IcloudContextObject::~IcloudContextObject() = default;

platform::Error IcloudContextObject::error(ErrorCode code, const std::string& description) {
    return platform::Error::withDescription(kErrorDomain, code, description);
}

std::optional<platform::Value> IcloudContextObject::lastSyncStatus() const {
    return ICloudSyncStatusFile(syncStatusPath()).lastSyncStatus();
}

void IcloudContextObject::saveLastSyncStatus(const platform::Value& status) const {
    ICloudSyncStatusFile(syncStatusPath()).save(ICloudSyncStatusFile::statusFromValue(status));
}

void IcloudContextObject::removeLastSyncStatus() const { ICloudSyncStatusFile(syncStatusPath()).remove(); }

// Needs a store already owned by a shared_ptr, because shared_from_this() is handed to the engine;
// it cannot be called from a constructor.
void IcloudContextObject::setIsConnectedToRemoteServer(bool value) {
    platform::assertMainQueue();
    ContextObject::setIsConnectedToRemoteServer(value);
    if (!value) {
        // Dropping the pointer alone might not end the engine, since syncEngine() lets others hold
        // a share of it; hence the explicit stop first.
        if (syncEngine_) syncEngine_->stopSync();
        syncEngine_.reset();
        return;
    }
    // A second call with true replaces the engine: the old one is stopped before the new one is
    // made, so that two do not work on the same store.
    if (syncEngine_) syncEngine_->stopSync();
    syncEngine_ = std::make_shared<ICloudSyncEngine>(shared_from_this(), engineServices_());
}

void IcloudContextObject::connectedToRemoteSpecifixWithCompletion(const Completion& completion) {
    platform::assertMainQueue();
    ICloudContextUtils::registerCurrentiCloudUbiquityToken();
    // The token is registered even for a store without an account ID; only this second record
    // depends on one.
    if (accountID()) ICloudContextUtils::registerCurrentiCloudAccountID(*accountID());
    ICloudContextUtils::setICloudSettingActivated(true);
    if (completion) completion(true);
}

void IcloudContextObject::specificDisconnectLogicWithCompletion(const Completion& completion) {
    platform::assertMainQueue();
    ICloudContextUtils::removeCurrentlyLinkediCloudAccountInfo();
    ICloudContextUtils::setICloudSettingActivated(false);
    removeLastSyncStatus();
    if (completion) completion(true);
}

void IcloudContextObject::registerContext() {
    if (accountID()) registerAccountID(*accountID());
}

// Removes two registrations, the bare account ID and the complete context name built from it,
// although registerContext adds only the first.
void IcloudContextObject::unregisterContext() {
    if (!accountID()) return;
    unregisterAccountID(*accountID());
    unregisterAccountID(ICloudContextUtils::iCloudCompleteContextNameWithAccountID(*accountID()));
}

// False when either side is missing, so a store without an account ID does not match an empty
// record.
bool IcloudContextObject::hasBeenConnected() const {
    auto linked = platform::NSUserDefaults::standardUserDefaults()->stringForKey(ICloudContextUtils::kCurrentContextIDKey);
    return linked && accountID() && *linked == *accountID();
}

bool IcloudContextObject::commitObject(const std::shared_ptr<platform::NSManagedObject>& object) {
    platform::assertMainQueue();
    // An object for which localChanges_ gives nothing is not pushed but is still saved below. The
    // result is that of the local save alone.
    if (isConnectedToRemoteServer() && syncEngine_ && object && localChanges_)
        if (auto change = localChanges_(shared_from_this(), object)) syncEngine_->pushObjectToiCloud(*change);
    return ContextObject::commitObject(object);
}

void IcloudContextObject::startFullSynchronizationWithHandler(const ProgressHandler& handler,
                                                              const SyncCompletion& completion) {
    platform::assertMainQueue();
    if (!syncEngine_) {
        DDLogError("startFullSynchronization: the iCloud Drive store {} has no engine", name());
        if (completion) completion(false, error(ErrorNoEngine, "The iCloud Drive store is not connected."));
        return;
    }
    // The completion is handed to the engine itself, so a strong pointer captured in it could keep
    // the engine alive through a cycle.
    std::weak_ptr<ICloudSyncEngine> engine = syncEngine_;
    syncEngine_->startSync(
        [handler](double progress) {
            if (handler) handler(progress);
        },
        [completion, engine](bool ok) {
            if (!completion) return;
            if (ok) return completion(true, std::nullopt);
            const auto running = engine.lock();
            // The reason is read from the engine when the failure arrives. With the network off
            // the caller gets code 3; if the store was disconnected meanwhile and the engine is
            // gone, lock() gives null and the caller gets code 2.
            switch (running ? running->startFailure() : ICloudSyncEngine::StartFailure::NotStarted) {
                case ICloudSyncEngine::StartFailure::NetworkUnavailable:
                    return completion(false, error(ErrorNetworkUnavailable,
                                                   "The iCloud Drive data cannot be downloaded: the network is off."));
                case ICloudSyncEngine::StartFailure::DownloadsIncomplete:
                    return completion(false, error(ErrorDownloadsIncomplete,
                                                   "The iCloud Drive data could not be downloaded."));
                default:
                    return completion(false, error(ErrorNotStarted, "The iCloud Drive synchronisation could not start."));
            }
        });
}

std::optional<std::string> IcloudContextObject::removeWarningMessage() const {
    return ICloudContextUtils::removeWarningMessage();
}

}  // namespace kestrin
