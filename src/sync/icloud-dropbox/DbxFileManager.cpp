/*
 * Walks the app folder and the store's directory side by side and turns each difference into a
 * create, modify or delete event for the hub. forceSync starts the walk, and reconcileDropboxPath
 * works on one folder in two passes: first what the app folder lists, then what only the device
 * holds. Folders found on one side only go to processNewDirectory or processNewLocalDirectory,
 * which announce a folder before its contents. The hub's synced paths and pending deletions decide
 * whether something missing on one side is new there or was deleted. Opening and updating a file
 * block the calling thread while they wait.
 */
#include "sync/icloud-dropbox/DbxFileManager.h"

#include <chrono>
#include <set>
#include <thread>

#include "platform/dropbox/DropboxAccount.h"
#include "platform/dropbox/DropboxErrors.h"
#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/dropbox/DropboxOpenFile.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject.h"
#include "sync/icloud-dropbox/CoordinationManager.h"
#include "sync/icloud-dropbox/DbxFileInfo.h"
#include "sync/icloud-dropbox/DbxPathService.h"
#include "sync/icloud-dropbox/DbxReconciliation.h"
#include "sync/icloud-dropbox/LocalFileInfo.h"

namespace kestrin {

namespace {

using Clock = std::chrono::steady_clock;
// The pause between two attempts, both for opening a file and for waiting on a newer version.
constexpr auto kRetryStep = std::chrono::milliseconds(100);

std::string lowercase(const std::string& text) { return platform::DropboxPath::lowercase(text); }

// Whether everything of the store below the folder was in step with the app
// folder at least once: only then may a folder gone from the app folder be
// deleted here. Something never sent (made while offline) brings the folder
// back instead, so that nothing made here is lost.
bool onlySynchronisedBelow(const std::filesystem::path& directory, const std::filesystem::path& folder,
                           const DbxSyncedPaths& synced) {
    // One path never recorded as synced is enough for false: with "a.png" recorded and "b.png"
    // not, the folder is kept. Left-out files do not count, and an empty folder gives true.
    std::error_code code;
    for (std::filesystem::recursive_directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        auto relative = DbxFileInfo::relativePath(directory, it->path());
        if (relative && !DbxFileInfo::isLeftOut(*relative) && !synced.contains(*relative)) return false;
    }
    // A folder that could not be read to its end counts as not synchronised, so an error here
    // never leads to a deletion.
    return !code;
}

}  // namespace

DbxFileManager::DbxFileManager(std::shared_ptr<platform::DropboxFileSystem> fileSystem,
                               std::shared_ptr<CoordinationManager> hub)
    : fileSystem_(std::move(fileSystem)), hub_(std::move(hub)) {}

// Only the "already open" error is tried again; any other one ends the wait at once. At least one
// attempt is made, and the caller's error is written only when null is returned.
std::shared_ptr<platform::DropboxOpenFile> DbxFileManager::openFile(platform::DropboxFileSystem& fileSystem,
                                                                    const platform::DropboxPath& path,
                                                                    platform::Error* error) {
    // A steady clock, so that setting the system time neither shortens nor stretches the wait.
    const auto deadline = Clock::now() + std::chrono::duration<double>(kOpenWaitSeconds);
    for (;;) {
        platform::Error attempt;
        auto file = fileSystem.openFile(path, &attempt);
        if (file) return file;
        if (attempt.code != platform::kDropboxErrorAlreadyOpen || Clock::now() >= deadline) {
            if (error) *error = attempt;
            return nullptr;
        }
        DDLogWarn("Warning file already open will retry in 2 seconds {}", path.stringValue());
        std::this_thread::sleep_for(kRetryStep);
    }
}

// Polls until no newer version is pending or its transfer has gone idle, then updates. False means
// that the file may still hold an older version.
bool DbxFileManager::getLatestVersion(platform::DropboxOpenFile& file) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(kOpenWaitSeconds);
    for (auto status = file.newerStatus(); status && status->state != platform::DropboxOpenFile::kStateIdle;
         status = file.newerStatus()) {
        if (Clock::now() >= deadline) {
            DDLogError("Error while updating dbx file {} : the newer version did not arrive in time",
                       file.path().stringValue());
            return false;
        }
        std::this_thread::sleep_for(kRetryStep);
    }
    platform::Error error;
    if (!file.update(&error)) {
        DDLogError("Error while updating dbx file {} : {}", file.path().stringValue(), error.localizedDescription());
        return false;
    }
    return true;
}

// The link is checked for each event because a walk can be long: if the account is unlinked
// midway, the remaining events are dropped. The system names the side whose state is to be passed
// on, Local for the device and Remote for the app folder.
void DbxFileManager::notify(int system, int event, const std::shared_ptr<VqFileInfo>& info) {
    if (!fileSystem_->account()->isLinked()) return;
    hub_->notifySystem(system, event, info);
}

void DbxFileManager::forceSync(const platform::DropboxPath& path, bool keepAll) {
    // Cleared before the walk, since a folder that cannot be listed sets it again. Clearing it
    // afterwards would lose that.
    hub_->setOwesFullSync(false);
    initFirstTime();
    hub_->retryFailedUploads();
    reconcileDropboxPath(path, true, keepAll, true);
    // Saved last, so that the state includes what the walk has just recorded.
    hub_->saveState();
}

void DbxFileManager::initFirstTime() {
    // Results are not looked at: on later runs the folders are normally there already. The paths
    // are fixed and valid, which the dereference relies on.
    for (const char* folder : {"/RootUserDocument", "/contextKeys", "/synchInfo"})
        fileSystem_->createFolder(*platform::DropboxPath::fromString(folder));
}

void DbxFileManager::addObserverForPathAndChildren(const platform::DropboxPath& path) {
    hub_->observePathAndChildren(path);
}

void DbxFileManager::addObserverForPath(const platform::DropboxPath& path) { hub_->observePath(path); }

// withParent registers the observer of the folder itself; the recursion passes false because the
// loop has just done it for the subfolder. rootFolder holds for the top level only, where files of
// the app folder are not compared.
void DbxFileManager::reconcileDropboxPath(const platform::DropboxPath& path, bool withParent, bool keepAll,
                                          bool rootFolder) {
    auto store = hub_->context();
    if (!store || !fileSystem_->account()->isLinked()) return;
    const auto& directory = store->directoryPath();
    if (DbxFileInfo::isLeftOut(path.stringValue())) return;
    auto& pathService = *hub_->pathService();
    // The store has no such folder. Either this device deleted it and the app folder has not taken
    // that yet, or it is new and comes in whole.
    if (!pathService.findByPath(path.stringValue(), directory)) {
        if (!sendOwedDeletion(path.stringValue(), directory)) processNewDirectory(path);
        return;
    }
    if (withParent) addObserverForPathAndChildren(path);
    platform::Error error;
    auto entries = fileSystem_->listFolder(path, &error);
    if (!entries) {
        // Not listed: nothing of this folder is decided, nothing deleted;
        // the full synchronisation runs again once the network is back.
        hub_->setOwesFullSync(true);
        DDLogError("Error while getting list of file in {} : {}", path.stringValue(), error.localizedDescription());
        return;
    }
    // What the app folder lists here, with case restored and then lowered, as the key for the
    // second pass.
    std::set<std::string> remote;
    for (const auto& entry : *entries) {
        const auto& text = entry.path.stringValue();
        if (DbxFileInfo::isLeftOut(text)) {
            if (DbxFileInfo::isConflictedCopy(text)) DDLogWarn("A conflicted copy {} is left alone", text);
            continue;
        }
        // Recorded before anything is decided and for folders too. An entry missing from this set
        // would look in the second pass as if only the device held it, and could be deleted.
        if (auto formatted = DbxFileInfo::formatPath(text)) remote.insert(lowercase(*formatted));
        if (entry.isFolder) {
            addObserverForPathAndChildren(entry.path);
            reconcileDropboxPath(entry.path, false, keepAll, false);
            continue;
        }
        // Comes after the entry was recorded and after the folder branch, so subfolders of the
        // root are still walked.
        if (rootFolder) continue;
        auto local = pathService.findByPath(text, directory);
        // Has to come before the decision, which would see a file that only the app folder holds
        // and bring it back.
        if (!local && sendOwedDeletion(text, directory)) continue;
        auto remoteInfo = std::make_shared<DbxFileInfo>(entry);
        DbxReconciliation::Side localSide{local != nullptr, local ? local->lastModified() : std::nullopt,
                                          local ? local->size() : 0};
        DbxReconciliation::Side remoteSide{true, entry.modifiedTime, entry.size};
        switch (DbxReconciliation::decide(localSide, remoteSide, keepAll, false)) {
            case DbxReconciliation::Action::InStep:
                // The revision is kept as the base of the next local edit; the upload compares it
                // with the app folder's to notice a conflict.
                if (auto relative = remoteInfo->path()) hub_->syncedPaths().add(*relative, entry.revision);
                remoteInfo->postDownloadedNotification();
                break;
            case DbxReconciliation::Action::Download:
                notify(CoordinationSystemRemote, local ? CoordinationEventModify : CoordinationEventCreate, remoteInfo);
                break;
            case DbxReconciliation::Action::Upload:
                notify(CoordinationSystemLocal, CoordinationEventModify, local);
                // The device's copy wins, so nothing is left to download for this entry and it is
                // reported as present.
                remoteInfo->postDownloadedNotification();
                break;
            case DbxReconciliation::Action::DeleteLocal:
                break;
        }
        addObserverForPath(entry.path);
    }
    // The second pass looks at what the device holds here. It is reached only after a successful
    // listing, so an entry missing from the set is really absent from the app folder.
    auto localEntries = pathService.findExistingforParentPath(path.stringValue(), directory);
    if (!localEntries) return;
    for (const auto& local : *localEntries) {
        auto relative = DbxFileInfo::relativePath(directory, local->url());
        if (!relative || DbxFileInfo::isLeftOut(*relative) || remote.count(lowercase(*relative))) continue;
        DbxReconciliation::Side localSide{true, local->lastModified(), local->size()};
        // For a folder its own record is not enough: a file made inside it while offline would be
        // lost with it.
        const bool syncedBefore = hub_->syncedPaths().contains(*relative) &&
                                  (!local->isDirectory() ||
                                   onlySynchronisedBelow(directory, local->url(), hub_->syncedPaths()));
        // The empty second side stands for an entry that the app folder does not have.
        const auto action = DbxReconciliation::decide(localSide, {}, keepAll, syncedBefore);
        if (action == DbxReconciliation::Action::DeleteLocal) {
            // Sent as a remote event, since the deletion happened in the app folder and is now to
            // be followed here.
            notify(CoordinationSystemRemote, CoordinationEventDelete, local);
        } else if (local->isDirectory()) {
            // The first pass only enters folders that the app folder lists, so this one has to be
            // sent with all its contents.
            processNewLocalDirectory(local);
        } else {
            notify(CoordinationSystemLocal, CoordinationEventCreate, local);
        }
    }
}

// True means that the deletion is owed, even when no local path could be formed and no event was
// sent. Callers then leave the app folder's copy alone.
bool DbxFileManager::sendOwedDeletion(const std::string& dropboxPath, const std::filesystem::path& directory) {
    auto formatted = DbxFileInfo::formatPath(dropboxPath);
    if (!formatted || !hub_->pendingDeletions().covers(*formatted)) return false;
    if (auto url = DbxFileInfo::localURL(directory, dropboxPath))
        notify(CoordinationSystemLocal, CoordinationEventDelete, std::make_shared<LocalFileInfo>(*url));
    return true;
}

// Announces the folder first, so that it can exist before its files arrive, then registers the
// observer and lists the contents. Subfolders go through the same steps.
void DbxFileManager::processNewDirectory(const platform::DropboxPath& path) {
    if (auto folder = DbxFileInfo::make(*fileSystem_, path))
        notify(CoordinationSystemRemote, CoordinationEventCreate, folder);
    addObserverForPathAndChildren(path);
    platform::Error error;
    auto entries = fileSystem_->listFolder(path, &error);
    if (!entries) {
        // The folder is already announced but its contents are unknown, so a full synchronisation
        // stays owed to fetch them.
        hub_->setOwesFullSync(true);
        DDLogError("Error while getting list of file in {} : {}", path.stringValue(), error.localizedDescription());
        return;
    }
    for (const auto& entry : *entries) {
        if (DbxFileInfo::isLeftOut(entry.path.stringValue())) continue;
        if (entry.isFolder) {
            processNewDirectory(entry.path);
        } else {
            notify(CoordinationSystemRemote, CoordinationEventCreate, std::make_shared<DbxFileInfo>(entry));
            addObserverForPath(entry.path);
        }
    }
}

// The folder's event goes out before those of its contents, so that it can be made before anything
// is put in it. Entries are not filtered here. A folder that cannot be read ends the loop without
// an exception.
void DbxFileManager::processNewLocalDirectory(const std::shared_ptr<LocalFileInfo>& folder) {
    notify(CoordinationSystemLocal, CoordinationEventCreate, folder);
    std::error_code code;
    for (std::filesystem::directory_iterator it(folder->url(), code), end; !code && it != end; it.increment(code)) {
        auto entry = std::make_shared<LocalFileInfo>(it->path());
        if (entry->isDirectory()) processNewLocalDirectory(entry);
        else notify(CoordinationSystemLocal, CoordinationEventCreate, entry);
    }
}

}  // namespace kestrin
