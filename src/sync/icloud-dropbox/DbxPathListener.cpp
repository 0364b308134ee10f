/*
 * Carries a change of an app-folder path from the client's callback to the store's queue and,
 * through the hub, into the store. The hub is held weakly, so a change that arrives after it has
 * gone is dropped.
 */
#include "sync/icloud-dropbox/DbxPathListener.h"

#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/log/DDLog.h"
#include "sync/icloud-dropbox/CoordinationManager.h"

namespace kestrin {

void DbxPathListener::registerWith(platform::DropboxFileSystem& fileSystem, const platform::DropboxPath& path,
                                   bool withChildren) {
    // weak_from_this needs a listener already owned by a shared_ptr; otherwise the pointer is
    // empty and each callback does nothing.
    std::weak_ptr<DbxPathListener> weak = weak_from_this();
    auto block = [weak, path] {
        if (auto listener = weak.lock()) listener->onPathChangedWithDropboxFileSystem(path);
    };
    if (withChildren) fileSystem.addObserverForPathAndChildren(this, path, block);
    else fileSystem.addObserver(this, path, block);
}

void DbxPathListener::onPathChangedWithDropboxFileSystem(const platform::DropboxPath& path) {
    auto hub = hub_.lock();
    if (!hub) return;
    // The strong reference keeps the listener alive until the queued work has run, and the virtual
    // call reaches the derived listener.
    hub->queue()->async([self = shared_from_this(), path] { self->processOnPathChange(path); });
}

void DbxPathListener::processOnPathChange(const platform::DropboxPath&) {
    DDLogError("processOnPathChangeWithDropboxFileSystem:dropboxPath:andMode should never be called in "
               "DbxPathListener as it is a virtual class");
}

void DbxPathListener::notifyWithEvent(int event, const std::shared_ptr<VqFileInfo>& info) {
    if (!info) return;
    if (auto hub = hub_.lock()) hub->notifySystem(CoordinationSystemRemote, event, info);
}

}  // namespace kestrin
