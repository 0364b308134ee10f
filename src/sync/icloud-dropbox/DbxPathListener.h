#pragma once

#include <memory>

#include "platform/dropbox/DropboxPath.h"
#include "sync/icloud-dropbox/VqFileInfo.h"

namespace platform {
class DropboxFileSystem;
}

namespace kestrin {

class CoordinationManager;

// What the client calls when an observed app-folder path changes: the work
// is handed at once to the store's queue (the client's thread returns), and
// there the path is compared with its local counterpart. Derived listeners
// say what a change means for a file or for a folder.
class DbxPathListener : public std::enable_shared_from_this<DbxPathListener> {
public:
    explicit DbxPathListener(std::weak_ptr<CoordinationManager> hub) : hub_(std::move(hub)) {}
    virtual ~DbxPathListener() = default;

    // Registers this listener with the file system for the path (and its children).
    void registerWith(platform::DropboxFileSystem& fileSystem, const platform::DropboxPath& path, bool withChildren);
    // The client's callback: queues processOnPathChange on the store's queue.
    void onPathChangedWithDropboxFileSystem(const platform::DropboxPath& path);
    // Runs on the store's queue.
    virtual void processOnPathChange(const platform::DropboxPath& path);
    // Brings an app-folder change into the store (remote consumers).
    void notifyWithEvent(int event, const std::shared_ptr<VqFileInfo>& info);

protected:
    std::weak_ptr<CoordinationManager> hub_;
};

}  // namespace kestrin
