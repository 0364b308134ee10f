/*
 * Handles a change reported for one app-folder file by comparing the client's current information
 * with the local file. A file that differs is passed to the hub as a modification, one that is
 * gone as a deletion. The path service holds the one current listener of each path, and that
 * record is checked before anything else is done.
 */
#include "sync/icloud-dropbox/DbxFilePathListener.h"

#include "platform/dropbox/DropboxErrors.h"
#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject.h"
#include "sync/icloud-dropbox/CoordinationManager.h"
#include "sync/icloud-dropbox/DbxFileInfo.h"
#include "sync/icloud-dropbox/DbxPathService.h"

namespace kestrin {

void DbxFilePathListener::processOnPathChange(const platform::DropboxPath& path) {
    auto hub = hub_.lock();
    auto store = hub ? hub->context() : nullptr;
    if (!store) return;
    auto& fileSystem = *hub->fileSystem();
    auto& pathService = *hub->pathService();
    // Without this check a replaced listener would report the same change a second time.
    if (pathService.getObserverForPath(path.stringValue()).get() != this) {
        fileSystem.removeObserver(this);
        return;
    }
    auto local = pathService.findByPath(path.stringValue(), store->directoryPath());
    platform::Error error;
    auto entry = fileSystem.fileInfoForPath(path, &error);
    if (entry) {
        // Same time and same size count as in step; the contents are not compared.
        if (local && VqFileInfo::sameTime(entry->modifiedTime, local->lastModified()) && entry->size == local->size())
            return;
        // The app folder still holds the version this device was last in
        // step with: the local file changed since, and its own upload follows
        // on this queue; bringing that version down would write over the edit.
        if (local && hub->syncedPaths().revision(path.stringValue()) == entry->revision) return;
        if (path.name().find("conflicted copy") != std::string::npos) {
            DDLogWarn("A conflicted copy {} is left alone", path.stringValue());
            return;
        }
        notifyWithEvent(CoordinationEventModify, std::make_shared<DbxFileInfo>(*entry));
    } else if (error.code == platform::kDropboxErrorNotFound) {
        // Only "not found" is taken as a deletion. Any other error, such as a lost connection,
        // leaves the local file and this listener in place.
        if (local) {
            DDLogInfo("dropboxPath remove = {}", path.stringValue());
            notifyWithEvent(CoordinationEventDelete, local);
        }
        // The record and the registration are both dropped, even when there was no local file to
        // delete.
        pathService.removeObserverForPath(path.stringValue(), this);
        fileSystem.removeObserver(this);
    } else {
        DDLogError("Error while path changing file {} in dbx : {}", path.stringValue(), error.localizedDescription());
    }
}

}  // namespace kestrin
