/*
 * Applies changes from the Dropbox app folder to the store's files. An event enters through the
 * two-argument onNotifyEvent, is dispatched to create, modify or remove, and comes back through a
 * completion that updates the synced paths and posts notifications. Create and modify share
 * download, which puts local edits first. The hub is held weakly and locked again in each step, so
 * work stops with a failed completion once it is gone.
 */
#include "sync/icloud-dropbox/RemoteCoordinationConsumer.h"

#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/dropbox/DropboxOpenFile.h"
#include "platform/foundation/NSFileManager.h"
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

namespace fs = std::filesystem;

namespace {

platform::Error failure(const std::string& description) {
    return platform::Error::withDescription(RemoteCoordinationConsumer::kErrorDomain, 1, description);
}

// Each new folder of the store is owner-only, as the store's own are.
void makeFolder(const fs::path& folder) { platform::NSFileManager::createDirectoryAtPath(folder); }

}  // namespace

// The entry point for events that need the usual bookkeeping. It supplies its own completion to
// the overload below, which does the file work.
void RemoteCoordinationConsumer::onNotifyEvent(int event, const std::shared_ptr<VqFileInfo>& info) {
    auto hub = hub_.lock();
    if (!hub || !info) return;
    // What this device deleted stays deleted until the app folder takes the
    // deletion; the copy there is not brought back meanwhile.
    if (event != CoordinationEventDelete && std::dynamic_pointer_cast<DbxFileInfo>(info) && info->path() &&
        hub->pendingDeletions().covers(*info->path())) {
        DDLogInfo("{} waits for its deletion to be sent; not brought in", *info->path());
        // Returns without a completion or notification, so the file is not recorded as synced.
        return;
    }
    // The completion captures a weak pointer so that a pending one does not keep the hub alive. If
    // the hub or its store is gone by then, the event is treated as failed.
    std::weak_ptr<CoordinationManager> weakHub = hub;
    onNotifyEvent(event, info,
                  [info, event, weakHub](bool ok, std::optional<fs::path> url, std::optional<platform::Error>) {
                      auto hub = weakHub.lock();
                      auto store = hub ? hub->context() : nullptr;
                      if (!ok || !url || !store) {
                          info->postDownloadingErrorNotification();
                          return;
                      }
                      // Synced paths are kept relative to the store's directory; a url outside it
                      // leaves the record untouched.
                      if (auto relative = DbxFileInfo::relativePath(store->directoryPath(), *url)) {
                          if (event == CoordinationEventDelete) hub->syncedPaths().remove(*relative);
                          else hub->syncedPaths().add(*relative);
                      }
                      if (!info->isDirectory()) info->postDownloadedNotification();
                      hub->storeChangedAt(*url);
                  });
}

// An unknown event returns without calling the completion, so a caller must not count on one for
// other codes.
void RemoteCoordinationConsumer::onNotifyEvent(int event, const std::shared_ptr<VqFileInfo>& info,
                                               const Completion& completion) {
    switch (event) {
        case CoordinationEventDelete: return remove(info, completion);
        case CoordinationEventModify: return modify(info, completion);
        case CoordinationEventCreate: return create(info, completion);
        default: return;
    }
}

void RemoteCoordinationConsumer::create(const std::shared_ptr<VqFileInfo>& info, const Completion& completion) {
    auto hub = hub_.lock();
    auto store = hub ? hub->context() : nullptr;
    // Set only when the store, the info and its path all exist, so the code after the check can
    // use `info` freely.
    auto url = store && info && info->path() ? DbxFileInfo::localURL(store->directoryPath(), *info->path())
                                             : std::nullopt;
    if (!url) return completion(false, std::nullopt, std::nullopt);
    std::error_code code;
    const bool exists = fs::exists(*url, code);
    if (info->isDirectory()) {
        if (!exists) makeFolder(*url);
        // Success is judged by what is on disk afterwards: a folder that could not be made, or a
        // regular file in its place, completes with false.
        return completion(fs::is_directory(*url, code), url, std::nullopt);
    }
    // An existing file counts as done without comparing contents; bringing in new content is left
    // to modify.
    if (exists) return completion(true, url, std::nullopt);
    download(info, *url, completion);
}

void RemoteCoordinationConsumer::modify(const std::shared_ptr<VqFileInfo>& info, const Completion& completion) {
    auto hub = hub_.lock();
    auto store = hub ? hub->context() : nullptr;
    auto url = store && info && info->path() ? DbxFileInfo::localURL(store->directoryPath(), *info->path())
                                             : std::nullopt;
    // A folder has no content to fetch. The file need not exist yet, since download writes it
    // either way.
    if (!url || info->isDirectory()) return completion(false, url, std::nullopt);
    download(info, *url, completion);
}

// Fetches the current revision into `url`. The order is: settle a waiting upload, open the remote
// file, mark the transfer, read, close, clear the mark, then record the version. The completion is
// called once on each path.
void RemoteCoordinationConsumer::download(const std::shared_ptr<VqFileInfo>& info, const fs::path& url,
                                          const Completion& completion) {
    auto hub = hub_.lock();
    auto remote = std::dynamic_pointer_cast<DbxFileInfo>(info);
    if (!hub || !remote) return completion(false, url, std::nullopt);
    // A local edit still waiting to go up is never overwritten: it goes up
    // first (kept as a conflicted copy when the app folder moved on), and
    // the upload brings the current version down.
    if (hub->failedUploads().count(url.string())) {
        hub->notifySystem(CoordinationSystemLocal, CoordinationEventModify, std::make_shared<LocalFileInfo>(url));
        // The notification above is expected to have dealt with the upload by the time it returns:
        // an entry gone from failedUploads means success with nothing left to fetch here, one
        // still there means the local edit keeps its place.
        if (!hub->failedUploads().count(url.string())) return completion(true, url, std::nullopt);
        return completion(false, url, failure("A local change waits to be sent"));
    }
    platform::Error error;
    auto file = DbxFileManager::openFile(*hub->fileSystem(), remote->dropboxPath(), &error);
    if (!file) {
        DDLogError("Error: couldn't open the file {} : {}", remote->dropboxPath().stringValue(),
                   error.localizedDescription());
        return completion(false, url, error);
    }
    DropboxItemStatusManager::markTransfer(*hub->pathService(), url, iCloudItemStatusDownloading);
    DbxFileManager::getLatestVersion(*file);
    // The reader is given the conflicts folder as the place for a revision it refuses to write
    // into the store.
    const bool read = DbxRevisionReader(ConflictsFolder(ConflictsFolder::defaultLocation())).readInto(*file, url, &error);
    // Taken after the read and before close, so that it describes the revision just read.
    const auto version = file->info();
    file->close();
    // Cleared before the result is checked, so that a failed read does not leave the file shown as
    // downloading.
    DropboxItemStatusManager::clearTransfer(*hub->pathService(), url);
    if (!read) {
        DDLogError("Error retrieving the data of the dropbox file {} : {}", remote->dropboxPath().stringValue(),
                   error.localizedDescription());
        // An empty domain means the reader gave no reason, so a general error takes its place.
        return completion(false, url, error.domain.empty() ? failure("Creating file failed") : error);
    }
    // The time of the version actually read, so that both sides compare equal.
    if (version) {
        LocalFileInfo::setModificationDate(url, version->modifiedTime);
        // Records the revision along with the path, under the path the version itself reports.
        hub->syncedPaths().add(version->path.stringValue(), version->revision);
    }
    completion(true, url, std::nullopt);
}

// Deletes the store's counterpart of the given path, a folder with everything in it. It completes
// with false when the path has no counterpart or nothing exists there.
void RemoteCoordinationConsumer::remove(const std::shared_ptr<VqFileInfo>& info, const Completion& completion) {
    auto hub = hub_.lock();
    auto store = hub ? hub->context() : nullptr;
    if (!store || !info || !info->path()) return completion(false, std::nullopt, std::nullopt);
    const fs::path given = *info->path();
    std::optional<fs::path> url;
    // The path may be either a location inside the store, used as it stands, or an app folder
    // path, which is first mapped to its place in the store.
    if (DbxFileInfo::relativePath(store->directoryPath(), given)) url = given;
    else url = DbxFileInfo::localURL(store->directoryPath(), given.string());
    // The store's directory itself is never removed.
    std::error_code code;
    // fs::equivalent compares the actual directories rather than their spelling, so the store is
    // recognised through another form of its path too. This must come before remove_all, which
    // would otherwise empty the whole store.
    if (!url || fs::equivalent(*url, store->directoryPath(), code) || !fs::exists(*url, code))
        return completion(false, url, std::nullopt);
    fs::remove_all(*url, code);
    completion(!code, url, std::nullopt);
}

}  // namespace kestrin
