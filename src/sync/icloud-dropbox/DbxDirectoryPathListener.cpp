/*
 * Turns a change of a watched folder into create and delete events for the remote consumers' side
 * of the hub. Each change asks the file system for the path's present state: a folder that exists
 * is walked recursively for entries the path service does not know, and one that is gone is
 * reported deleted and no longer watched. Nothing happens once the hub or its store has ended.
 */
#include "sync/icloud-dropbox/DbxDirectoryPathListener.h"

#include "platform/dropbox/DropboxErrors.h"
#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject.h"
#include "sync/icloud-dropbox/CoordinationManager.h"
#include "sync/icloud-dropbox/DbxFileInfo.h"
#include "sync/icloud-dropbox/DbxPathService.h"

namespace kestrin {

void DbxDirectoryPathListener::processOnPathChange(const platform::DropboxPath& path) {
    auto hub = hub_.lock();
    auto store = hub ? hub->context() : nullptr;
    if (!store) return;
    auto local = hub->pathService()->findByPath(path.stringValue(), store->directoryPath());
    platform::Error error;
    auto entry = hub->fileSystem()->fileInfoForPath(path, &error);
    if (entry) {
        if (entry->isFolder) processDirectoryWithDropboxFileSystem(path);
    } else if (error.code == platform::kDropboxErrorNotFound) {
        // Without a local record there is nothing to delete, but the listener is still withdrawn
        // below.
        if (local) {
            DDLogInfo("dropboxPath remove = {}", path.stringValue());
            notifyWithEvent(CoordinationEventDelete, local);
        }
        hub->pathService()->removeObserverForPath(path.stringValue(), this);
        hub->fileSystem()->removeObserver(this);
    } else {
        // Any other error does not prove the folder gone, so nothing is deleted and the listener
        // stays.
        DDLogError("Error while path changing directory {} in dbx : {}", path.stringValue(),
                   error.localizedDescription());
    }
}

void DbxDirectoryPathListener::processDirectoryWithDropboxFileSystem(const platform::DropboxPath& path) {
    auto hub = hub_.lock();
    auto store = hub ? hub->context() : nullptr;
    if (!store) return;
    auto entries = hub->fileSystem()->listFolder(path);
    if (!entries) return;
    for (const auto& entry : *entries) {
        const auto& text = entry.path.stringValue();
        // Files directly in the root and the store's database never come in.
        if ((path.isRoot() && !entry.isFolder) || entry.path.name().find(".sqlite") != std::string::npos) continue;
        // A known folder is passed over together with everything below it.
        if (hub->pathService()->findByPath(text, store->directoryPath())) continue;
        if (entry.isFolder) {
            // Watching starts before the walk goes deeper, so changes made meanwhile are reported.
            // The folder's own create event precedes those of its contents.
            hub->observePathAndChildren(entry.path);
            notifyWithEvent(CoordinationEventCreate, std::make_shared<DbxFileInfo>(entry));
            processDirectoryWithDropboxFileSystem(entry.path);
        } else if (text.find("conflicted copy") != std::string::npos) {
            // The other side of an edit made on two devices: kept in the app
            // folder for the user, never brought into the store.
            DDLogWarn("A conflicted copy {} is left alone", text);
        } else {
            hub->observePath(entry.path);
            notifyWithEvent(CoordinationEventCreate, std::make_shared<DbxFileInfo>(entry));
        }
    }
}

}  // namespace kestrin
