#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "store/ContextObject.h"
#include "sync/icloud-dropbox/ICloudSyncEngine.h"

namespace platform {
class NSManagedObject;
}

namespace kestrin {

class RemoteContextKind;

// A store of kind iCloud Drive: an ordinary encrypted store whose file tree
// and key records are mirrored as documents in the app's cloud container.
// While it is connected it owns one ICloudSyncEngine, made anew at each
// connection with the engine services it was given; it keeps the engine's
// sync status file ("lastSyncStatus") and deletes it when unlinked. A start
// asked of a store without an engine completes at once with NO and an
// error, so that the synchronisations started after it still run. Main thread.
class IcloudContextObject : public ContextObject {
public:
    static constexpr const char* kErrorDomain = "IcloudContextErrorDomain";
    enum ErrorCode : long {
        ErrorNoEngine = 1,
        ErrorNotStarted = 2,
        ErrorNetworkUnavailable = 3,  // files to download, the network off
        ErrorDownloadsIncomplete = 4,  // files to download, none arrived in time
    };

    using EngineServices = std::function<ICloudSyncEngine::Services()>;
    // The engine's view of a committed object of the store; nothing for an
    // object that is not synchronised.
    using LocalChangeMaker = std::function<std::optional<ICloudSyncEngine::LocalChange>(
        const std::shared_ptr<ContextObject>&, const std::shared_ptr<platform::NSManagedObject>&)>;

    IcloudContextObject(std::shared_ptr<RemoteContextKind> kind, EngineServices engineServices,
                        LocalChangeMaker localChanges);
    ~IcloudContextObject() override;

    const std::shared_ptr<ICloudSyncEngine>& syncEngine() const { return syncEngine_; }

    // The saved sync status: empty without a file, nothing for a file that
    // does not parse.
    std::optional<platform::Value> lastSyncStatus() const;
    void saveLastSyncStatus(const platform::Value& status) const;
    void removeLastSyncStatus() const;

    void setIsConnectedToRemoteServer(bool value) override;
    void connectedToRemoteSpecifixWithCompletion(const Completion& completion) override;
    void specificDisconnectLogicWithCompletion(const Completion& completion) override;
    void registerContext() override;
    void unregisterContext() override;
    void removeSpecificInformation() override { unregisterContext(); }
    bool hasBeenConnected() const override;
    // The change reaches the container before the store saves.
    bool commitObject(const std::shared_ptr<platform::NSManagedObject>& object) override;
    void startFullSynchronizationWithHandler(const ProgressHandler& handler, const SyncCompletion& completion) override;
    std::optional<std::string> removeWarningMessage() const override;
    std::shared_ptr<RemoteContextKind> contextClass() const override { return kind_.lock(); }

    static platform::Error error(ErrorCode code, const std::string& description);

private:
    std::weak_ptr<RemoteContextKind> kind_;
    EngineServices engineServices_;
    LocalChangeMaker localChanges_;
    std::shared_ptr<ICloudSyncEngine> syncEngine_;
};

}  // namespace kestrin
