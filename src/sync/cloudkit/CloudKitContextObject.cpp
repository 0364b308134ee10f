/*
 * Mirrors a local store into CloudKit through a SyncEngine that is held only while the store is
 * connected. setIsConnectedToRemoteServer makes or drops the engine; commitObject then feeds it
 * single changes, and the full, forced and reset operations run through it. The link is kept
 * apart, in the user defaults: connectedToRemoteSpecifixWithCompletion writes it,
 * specificDisconnectLogicWithCompletion and manageError erase it, and hasBeenConnected reads it.
 */
#include "sync/cloudkit/CloudKitContextObject.h"

#include <utility>

#include "items/CategoryInteractionController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/log/DDLog.h"
#include "store/RemoteContextKind.h"
#include "store/RemoteLinkSupport.h"
#include "sync/cloudkit/CloudKitContextUtils.h"
#include "sync/cloudkit/SyncEngineStore.h"
#include "sync/cloudkit/SyncManagedObjectFactory.h"
#include "sync/cloudkit/SyncRecordScope.h"

namespace kestrin {

namespace {

constexpr const char* kDownloadFailureKey =
    "Sorry, we were unable to download the information. Please check your internet connectivity.";
constexpr const char* kSettingsAdviceKey =
    "Please verify that iCloud is enabled in your settings with the Documents & Data option turned on, and try again.";

// The synchronised entities, in the order they are registered.
struct CloudKitSyncedEntity {
    // The entity's name in the model, the attribute holding its local identifier and the adapter's
    // name; setIsConnectedToRemoteServer passes the last two on as engine options.
    const char* entity;
    const char* identity;
    const char* adapter;
};
constexpr CloudKitSyncedEntity kCloudKitSyncedEntities[] = {
    {"CATEGORY", "categoryId", "SyncManagedObjectCategory"},
    {"ContextKey", "device_UUID", "SyncManagedObjectContextKey"},
    {"ITEM", "ITEM_ID", "SyncManagedObjectItem"},
};

void logNoCloudKitEngine(const char* operation) {
    DDLogError("{}: {}", operation, SyncEngineStore::noStoreError().localizedDescription());
}

}  // namespace

CloudKitContextObject::CloudKitContextObject(std::shared_ptr<RemoteContextKind> kind, EngineServices engineServices)
    : kind_(std::move(kind)), engineServices_(std::move(engineServices)) {}

// A store is let go only when the process ends: its engine stops its timer and
// observations as it goes, and the device stays subscribed, so that the changes
// made elsewhere meanwhile are pushed to it for its next launch. Disconnecting
// is what unsubscribes.
CloudKitContextObject::~CloudKitContextObject() = default;

void CloudKitContextObject::manageError(const std::optional<platform::Error>& error,
                                        const MessageCompletion& completion) {
    platform::assertMainQueue();
    // Setting and link are cleared before the completion is looked at, so a caller that passes
    // none still leaves CloudKit switched off.
    CloudKitContextUtils::setCloudKitSettingActivated(false);
    CloudKitContextUtils::removeCurrentlyLinkedCloudKitAccountInfo();
    if (!completion) return;
    if (!error) return completion(false, platform::NSLocalizedString(kSettingsAdviceKey));
    DDLogError("CloudKit activation failed: {}\nCall stack: {}", error->localizedDescription(), RemoteLinkSupport::currentCallStack());
    // For an error described as "timed out" the user reads the localised sentence followed by ":
    // timed out".
    completion(false, platform::NSLocalizedString(kDownloadFailureKey) + ": " + error->localizedDescription());
}

void CloudKitContextObject::setIsConnectedToRemoteServer(bool value) {
    platform::assertMainQueue();
    ContextObject::setIsConnectedToRemoteServer(value);
    if (!value) {
        // stopSync comes before the reset because whoever copied the pointer from syncEngine() may
        // keep the engine alive after this store lets go of it.
        if (syncEngine_) syncEngine_->stopSync();
        syncEngine_.reset();
        return;
    }
    // A repeated connect keeps the running engine; no second one is built beside it.
    if (syncEngine_) return;
    auto services = engineServices_();
    // Copied before services is moved into the engine; commitObject needs the same identifier for
    // its record scope.
    deviceID_ = services.deviceID;
    auto engine = std::make_shared<SyncEngine>(shared_from_this(), syncTokenURL(), std::move(services));
    for (const auto& synced : kCloudKitSyncedEntities) {
        platform::Value::Dictionary options{{SyncEngine::kLocalRecordIDOption, platform::Value(synced.identity)},
                                            {SyncEngine::kSyncObjectClassOption, platform::Value(synced.adapter)}};
        engine->registerNSManagedObjectClassToSync(synced.entity, platform::Value(std::move(options)));
    }
    // Assigned last, so syncEngine_ doesn't point at an engine that still lacks its entity
    // registrations.
    syncEngine_ = std::move(engine);
}

void CloudKitContextObject::connectedToRemoteSpecifixWithCompletion(const Completion& completion) {
    platform::assertMainQueue();
    // Token and account are recorded before the setting goes on, so that
    // manageiCloudAvailabilityAndAccountChange, which acts only with the setting on, finds the
    // link already written.
    CloudKitContextUtils::registerCurrentCloudKitiCloudUbiquityToken();
    if (accountID()) CloudKitContextUtils::registerCurrentCloudKitAccountID(*accountID());
    CloudKitContextUtils::setCloudKitSettingActivated(true);
    if (completion) completion(true);
}

void CloudKitContextObject::specificDisconnectLogicWithCompletion(const Completion& completion) {
    platform::assertMainQueue();
    CloudKitContextUtils::removeCurrentlyLinkedCloudKitAccountInfo();
    CloudKitContextUtils::setCloudKitSettingActivated(false);
    if (completion) completion(true);
}

void CloudKitContextObject::registerContext() {
    if (accountID()) registerAccountID(*accountID());
}

void CloudKitContextObject::unregisterContext() {
    if (accountID()) unregisterAccountID(*accountID());
}

bool CloudKitContextObject::hasBeenConnected() const {
    auto linked = CloudKitContextUtils::cloudKitCurentLinkedAccountID();
    // False when nothing is linked, when this store has no account ID, or when another account is
    // the linked one.
    return linked && accountID() && *linked == *accountID();
}

bool CloudKitContextObject::commitObject(const std::shared_ptr<platform::NSManagedObject>& object) {
    platform::assertMainQueue();
    // A missing connection, engine, object or adapter only skips the upload; the local save below
    // still runs and alone decides the result.
    if (isConnectedToRemoteServer() && syncEngine_ && object) {
        SyncManagedObjectFactory factory(
            SyncRecordScope{shared_from_this(), deviceID_});
        if (auto sync = factory.syncManagedObjectWithManagedObject(object)) syncEngine_->pushObjectToCloudKit(sync);
    }
    return ContextObject::commitObject(object);
}

void CloudKitContextObject::startFullSynchronizationWithHandler(const ProgressHandler& handler,
                                                                const SyncCompletion& completion) {
    platform::assertMainQueue();
    if (!syncEngine_) {
        logNoCloudKitEngine("startFullSynchronization");
        if (completion) completion(false, SyncEngineStore::noStoreError());
        return;
    }
    syncEngine_->forceInitialSyncWithProgress(handler, completion);
}

void CloudKitContextObject::forceContextSyncWithProgress(const ProgressHandler& handler, const Completion& completion) {
    platform::assertMainQueue();
    if (!syncEngine_) {
        logNoCloudKitEngine("forceContextSync");
        if (completion) completion(false);
        return;
    }
    setIsContextFirstSync(true);
    auto self = std::static_pointer_cast<CloudKitContextObject>(shared_from_this());
    // The captured self keeps the store alive until the pass answers. The flag is cleared before
    // the refresh is posted, so its observers no longer see a first synchronisation.
    syncEngine_->troubleShootingForSynchronizationWithProgress(handler, [self, completion](bool ok) {
        self->setIsContextFirstSync(false);
        platform::NSNotificationCenter::defaultCenter().postNotificationName(kRefreshDBNotification);
        if (completion) completion(ok);
    });
}

void CloudKitContextObject::resetRemoteCloudKitAccountWithCompletion(const Completion& completion) {
    platform::assertMainQueue();
    if (!syncEngine_) {
        logNoCloudKitEngine("resetRemoteCloudKitAccount");
        if (completion) completion(false);
        return;
    }
    // The deletion goes to the engine's record manager, which gets the caller's completion
    // directly; this method itself changes neither the link nor the engine.
    syncEngine_->cloudManager()->deleteCloudKitDataWithCompletion(completion);
}

std::optional<std::string> CloudKitContextObject::removeWarningMessage() const {
    return CloudKitContextUtils::removeWarningMessage();
}

}  // namespace kestrin
