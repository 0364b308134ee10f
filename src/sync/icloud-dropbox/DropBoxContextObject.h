#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "store/ContextObject.h"

namespace platform {
class NotificationObserver;
}

namespace kestrin {

class DbxFileManager;
class RemoteContextKind;

// A store of kind Dropbox: its directory tree is mirrored, file for file and
// encrypted as it lies on the device, into the app folder of the linked
// account. Connecting makes the client's file system and a DbxFileManager;
// the file operations of the store are mirrored on the store's hub queue; a
// full synchronisation reconciles the whole tree there. A store whose
// account is not the linked one synchronises nothing and says so. Main
// queue, except where said.
class DropBoxContextObject : public ContextObject {
public:
    static constexpr const char* kErrorDomain = "DropBoxContextErrorDomain";
    static constexpr const char* kCurrentContextIDKey = "currentDropboxContextID";
    static constexpr const char* kLastIDLinkedKey = "lastDropboxIDLinked";
    enum ErrorCode : long { ErrorNotLinked = 1, ErrorFirstSyncTimedOut = 2 };
    // How long a connection waits for the client's first synchronisation.
    static constexpr double kFirstSyncWaitSeconds = 30;

    explicit DropBoxContextObject(std::shared_ptr<RemoteContextKind> kind);
    ~DropBoxContextObject() override;

    const std::shared_ptr<DbxFileManager>& fileManager() const { return fileManager_; }

    void connectedToRemoteSpecifixWithCompletion(const Completion& completion) override;
    void specificDisconnectLogicWithCompletion(const Completion& completion) override;
    void registerContext() override;
    void unregisterContext() override;
    void removeSpecificInformation() override { unregisterContext(); }
    bool hasBeenConnected() const override;
    bool fileAreCoordinated() const override { return isConnectedToRemoteServer(); }
    void sendSyncModificationAtURL(const std::filesystem::path& url) override;
    bool runLocalRemoval(const std::filesystem::path& url, const std::function<bool()>& removal) override;
    void sendSyncDeleteAtURL(const std::filesystem::path& url) override;
    void startFullSynchronizationWithHandler(const ProgressHandler& handler, const SyncCompletion& completion) override;
    std::optional<std::string> removeWarningMessage() const override;
    std::shared_ptr<RemoteContextKind> contextClass() const override { return kind_.lock(); }

    // The store's files mirrored: a change is a modification when the app
    // folder has the file and a creation otherwise.
    void dropboxFileModificationWithUrl(const std::filesystem::path& url);
    void dropboxFileDeletionWithUrl(const std::filesystem::path& url);
    // On each "DropboxFileDownloaded" of a full synchronisation with a handler.
    void updateFirstSync();

    static platform::Error error(ErrorCode code, const std::string& description);

private:
    struct SyncProperties {
        int64_t totalNbItems = 0;
        int64_t nbItemsSync = 0;
        ProgressHandler updateBlock;
    };

    std::weak_ptr<RemoteContextKind> kind_;
    std::shared_ptr<DbxFileManager> fileManager_;
    platform::Mutex syncPropertiesMutex_;
    std::optional<SyncProperties> currentSyncProperties_ KESTRIN_GUARDED_BY(syncPropertiesMutex_);
    std::shared_ptr<platform::NotificationObserver> downloadObserver_;
};

}  // namespace kestrin
