/*
 * Carries changes made on the device to the app folder: onNotifyEvent passes each event to create,
 * modify or remove, and clientPath first turns the local path into an app-folder path or drops it.
 * Files go through upload, which also handles edits made on an outdated revision. Every outcome is
 * recorded in the hub: synced paths with their revisions, failed uploads and pending deletions,
 * which later runs read to decide what is still to be sent. A full account is reported through one
 * presenter shared by all consumers.
 */
#include "sync/icloud-dropbox/DbxLocalCoordinationConsumer.h"

#include <mutex>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dropbox/DropboxErrors.h"
#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/dropbox/DropboxOpenFile.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject.h"
#include "sync/icloud-dropbox/CoordinationManager.h"
#include "sync/icloud-dropbox/DbxFileInfo.h"
#include "sync/icloud-dropbox/DbxFileManager.h"
#include "sync/icloud-dropbox/DbxPathService.h"
#include "sync/icloud-dropbox/DbxRevisionReader.h"
#include "sync/icloud-dropbox/DropboxItemStatusManager.h"
#include "sync/icloud-dropbox/LocalFileInfo.h"
#include "sync/icloud-dropbox/iCloudItemStatus.h"

namespace kestrin {

namespace {

// Guards the presenter, which is set on the caller's thread and read on the main queue.
std::mutex alertMutex;
std::function<void()>& alertPresenter() {
    static std::function<void()> presenter;
    return presenter;
}

}  // namespace

void DbxLocalCoordinationConsumer::setFullSpaceAlertPresenter(std::function<void()> presenter) {
    std::lock_guard lock(alertMutex);
    alertPresenter() = std::move(presenter);
}

void DbxLocalCoordinationConsumer::displayAlertDropboxFull() {
    DDLogWarn("The Dropbox account is full");
    platform::DispatchQueue::main()->async([] {
        std::function<void()> presenter;
        {
            // Copied under the lock and called after it is released, so a presenter that sets
            // another one does not block itself.
            std::lock_guard lock(alertMutex);
            presenter = alertPresenter();
        }
        if (presenter) presenter();
    });
}

void DbxLocalCoordinationConsumer::onNotifyEvent(int event, const std::shared_ptr<VqFileInfo>& info) {
    switch (event) {
        case CoordinationEventCreate: return create(info);
        case CoordinationEventModify: return modify(info);
        case CoordinationEventDelete: return remove(info);
        default: return;
    }
}

// Gives no path when the hub or store is gone, when the file lies outside the store's directory,
// or when it is left out of the mirroring. Callers then do nothing.
std::optional<platform::DropboxPath> DbxLocalCoordinationConsumer::clientPath(const std::shared_ptr<VqFileInfo>& info) const {
    auto hub = hub_.lock();
    auto store = hub ? hub->context() : nullptr;
    if (!store || !info || !info->path()) return std::nullopt;
    auto relative = DbxFileInfo::relativePath(store->directoryPath(), *info->path());
    if (!relative || DbxFileInfo::isLeftOut(*relative)) return std::nullopt;
    return platform::DropboxPath::fromString(*relative);
}

void DbxLocalCoordinationConsumer::create(const std::shared_ptr<VqFileInfo>& info) {
    auto path = clientPath(info);
    if (!path) return;
    if (info->isDirectory()) createDirectory(*path);
    else createFile(info);
}

void DbxLocalCoordinationConsumer::createDirectory(const platform::DropboxPath& path) {
    auto hub = hub_.lock();
    if (!hub) return;
    platform::Error error;
    // A folder that exists already is as good as a new one and gets the same records.
    if (hub->fileSystem()->createFolder(path, &error) || error.code == platform::kDropboxErrorExists) {
        hub->observePathAndChildren(path);
        hub->syncedPaths().add(path.stringValue());
        // The folder exists again, so an earlier deletion of this path must not be sent any more.
        hub->pendingDeletions().madeAgain(path.stringValue());
    } else if (error.code == platform::kDropboxErrorQuota) {
        displayAlertDropboxFull();
    } else {
        DDLogError("Error while creating directory {} in dbx : {}", path.stringValue(), error.localizedDescription());
    }
}

void DbxLocalCoordinationConsumer::createFile(const std::shared_ptr<VqFileInfo>& info) { upload(info, true); }

// A change to a folder itself has nothing to upload; its files send their own events.
void DbxLocalCoordinationConsumer::modify(const std::shared_ptr<VqFileInfo>& info) {
    if (!info || info->isDirectory()) return;
    upload(info, false);
}

// Opens or creates the app-folder file, writes the local contents, closes it, and only then
// updates the records. A failure at any of these steps puts the file on the list of failed
// uploads.
void DbxLocalCoordinationConsumer::upload(const std::shared_ptr<VqFileInfo>& info, bool create) {
    auto hub = hub_.lock();
    auto path = clientPath(info);
    if (!hub || !path) return;
    const std::filesystem::path local = *info->path();
    auto& fileSystem = *hub->fileSystem();
    platform::Error error;
    std::shared_ptr<platform::DropboxOpenFile> file;
    if (!create) {
        auto present = fileSystem.fileInfoForPath(*path, &error);
        // A change to a file that the app folder lacks is a creation.
        if (!present && error.code == platform::kDropboxErrorNotFound) create = true;
        else if (!present) {
            DDLogError("Error while updating {} in dbx : {}", path->stringValue(), error.localizedDescription());
            // Whether the file exists is unknown here, so neither creating nor overwriting is
            // tried; it is kept for a later attempt.
            hub->addFailedUpload(local.string());
            return;
        }
    }
    // Paired with clearTransfer below. A return between the two would leave the file shown as
    // uploading.
    DropboxItemStatusManager::markTransfer(*hub->pathService(), local, iCloudItemStatusUploading);
    if (create) {
        file = fileSystem.createFile(*path, &error);
        // The file may have appeared in the app folder without this device knowing; it is then
        // opened and treated like a modification.
        if (!file && error.code == platform::kDropboxErrorExists) file = DbxFileManager::openFile(fileSystem, *path, &error);
    } else {
        file = DbxFileManager::openFile(fileSystem, *path, &error);
    }
    std::optional<platform::DropboxEntry> written;
    std::optional<platform::DropboxEntry> current;
    if (file) {
        // Has to come before the revisions are compared, so that the file's information reflects
        // the app folder's newest version and not an older cached one.
        if (file->info()) DbxFileManager::getLatestVersion(*file);
        const auto known = hub->syncedPaths().revision(path->stringValue());
        const auto held = file->info();
        // When the app folder's file moved on since this device was last in
        // step with it, the local edit was made without that change: it goes
        // up as an edit of the revision it came from, which the service keeps
        // as a conflicted copy, and this device takes the current version.
        if (known && held && held->revision != *known) written = file->writeContentsOfFileBasedOn(local, *known, &error);
        else written = file->writeContentsOfFile(local, &error);
        // A different path in the answer means a conflicted copy was made. The edit is kept there,
        // so the local file can take the current version; `current` is set only when that read
        // succeeded.
        if (written && written->path != *path &&
            DbxRevisionReader(ConflictsFolder(ConflictsFolder::defaultLocation())).readInto(*file, local, &error))
            current = file->info();
        // Closed on success and failure alike, because a file this client has open cannot be
        // opened again.
        file->close();
    }
    DropboxItemStatusManager::clearTransfer(*hub->pathService(), local);
    if (written) {
        if (written->path == *path) {
            // The local file takes the app folder's time, otherwise the next comparison would see
            // two different times and transfer the file again.
            LocalFileInfo::setModificationDate(local, written->modifiedTime);
            hub->observePath(*path);
            hub->syncedPaths().add(path->stringValue(), written->revision);
            hub->pendingDeletions().madeAgain(path->stringValue());
        } else {
            DDLogWarn("The upload of {} was kept as the conflicted copy {}", path->stringValue(),
                      written->path.stringValue());
            if (current) tookCurrentVersion(*hub, local, *current);
        }
        // Holds for the conflicted copy too: the edit has reached the service and must not be sent
        // twice.
        hub->removeFailedUpload(local.string());
        return;
    }
    // Also done when the account is full, so the upload can be tried again once there is space.
    hub->addFailedUpload(local.string());
    if (error.code == platform::kDropboxErrorQuota) displayAlertDropboxFull();
    else DDLogError("Error while writing file {} in dbx : {}", path->stringValue(), error.localizedDescription());
}

// Records the version just read as the one in step, so that the next local edit is based on it,
// and tells the hub that the store's file has changed.
void DbxLocalCoordinationConsumer::tookCurrentVersion(CoordinationManager& hub, const std::filesystem::path& local,
                                                      const platform::DropboxEntry& current) {
    LocalFileInfo::setModificationDate(local, current.modifiedTime);
    hub.observePath(current.path);
    hub.syncedPaths().add(current.path.stringValue(), current.revision);
    hub.storeChangedAt(local);
}

void DbxLocalCoordinationConsumer::remove(const std::shared_ptr<VqFileInfo>& info) {
    auto hub = hub_.lock();
    auto path = clientPath(info);
    if (!hub || !path) return;
    // Taken off first, so that no later retry tries to upload a file that is gone.
    hub->removeFailedUpload(*info->path());
    // Owed until the app folder has taken it, through relaunches: a
    // reconciliation would otherwise bring the app folder's copy back.
    hub->pendingDeletions().add(path->stringValue());
    platform::Error error;
    bool done = false;
    // Asked beforehand to tell a file that is already gone, which counts as done, from a request
    // that failed.
    if (hub->fileSystem()->fileInfoForPath(*path, &error)) {
        done = hub->fileSystem()->deletePath(*path, &error);
        if (!done) DDLogError("Error while deleting {} in dbx : {}", path->stringValue(), error.localizedDescription());
    } else if (error.code == platform::kDropboxErrorNotFound) {
        DDLogInfo("dbx file {} already deleted", path->stringValue());
        done = true;
    } else {
        DDLogError("Error while deleting {} in dbx : {}", path->stringValue(), error.localizedDescription());
    }
    // Both records stay when the deletion did not go through, and the next reconciliation sends it
    // again.
    if (!done) return;
    hub->syncedPaths().remove(path->stringValue());
    hub->pendingDeletions().remove(path->stringValue());
}

}  // namespace kestrin
