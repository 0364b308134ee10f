#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "store/ContextObject.h"
#include "sync/cloudkit/SyncEngine.h"

namespace kestrin {

class RemoteContextKind;

// A store of kind CloudKit: an ordinary encrypted store whose objects are
// mirrored record by record into the cloud record service. While it is
// connected it owns one SyncEngine, made with the engine services it was
// given; linking records the store and the signed-in cloud account in the
// user defaults, unlinking forgets the link but keeps the store registered.
// Engine operations asked of a store without an engine complete at once with
// NO and an error. Main thread.
class CloudKitContextObject : public ContextObject {
public:
    static constexpr const char* kSyncTokenFileName = "syncToken";
    using EngineServices = std::function<SyncEngine::Services()>;
    using MessageCompletion = std::function<void(bool, const std::string&)>;

    CloudKitContextObject(std::shared_ptr<RemoteContextKind> kind, EngineServices engineServices);
    ~CloudKitContextObject() override;

    // Switches CloudKit off and forgets the link, then hands NO and the text
    // for the user: the download failure with the error's description, or,
    // without an error, the cloud settings advice. The call stack goes to the
    // log only.
    static void manageError(const std::optional<platform::Error>& error, const MessageCompletion& completion);

    const std::shared_ptr<SyncEngine>& syncEngine() const { return syncEngine_; }
    std::filesystem::path syncTokenURL() const { return contextInfoDirectoryPath() / kSyncTokenFileName; }

    void setIsConnectedToRemoteServer(bool value) override;
    void connectedToRemoteSpecifixWithCompletion(const Completion& completion) override;
    void specificDisconnectLogicWithCompletion(const Completion& completion) override;
    void registerContext() override;
    void unregisterContext() override;
    void removeSpecificInformation() override { unregisterContext(); }
    bool hasBeenConnected() const override;
    // The change is sent to the engine before the store saves.
    bool commitObject(const std::shared_ptr<platform::NSManagedObject>& object) override;
    void startFullSynchronizationWithHandler(const ProgressHandler& handler, const SyncCompletion& completion) override;
    // Forgets the change token and runs a full pass as a first synchronisation.
    void forceContextSyncWithProgress(const ProgressHandler& handler, const Completion& completion) override;
    // Deletes every record and the zone of the account.
    void resetRemoteCloudKitAccountWithCompletion(const Completion& completion);
    std::optional<std::string> removeWarningMessage() const override;
    bool isCloudKit() const override { return true; }
    std::shared_ptr<RemoteContextKind> contextClass() const override { return kind_.lock(); }

private:
    std::weak_ptr<RemoteContextKind> kind_;
    EngineServices engineServices_;
    std::shared_ptr<SyncEngine> syncEngine_;
    // This device's identifier, as the engine was given it.
    std::string deviceID_;
};

}  // namespace kestrin
