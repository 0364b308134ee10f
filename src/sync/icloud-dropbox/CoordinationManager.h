#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dropbox/DropboxPath.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "sync/icloud-dropbox/CoordinationConsumer.h"
#include "sync/icloud-dropbox/DbxPendingDeletions.h"
#include "sync/icloud-dropbox/DbxSyncedPaths.h"

namespace platform {
class DropboxFileSystem;
class NotificationObserver;
class Reachability;
}

namespace kestrin {

class ContextObject;
class DbxPathService;

// The hub of a Dropbox store's file events: local consumers send the
// store's changes to the app folder, remote consumers bring the app folder's
// changes into the store. One serial queue per store carries every event,
// transfer and listener callback, so that no change overtakes an earlier
// one. The hub also keeps the store's paths known to have been synchronised
// and the uploads that failed, to be tried again: at the next change or
// full synchronisation, and as soon as the device reaches the network again
// (the client's watcher brings in meanwhile what changed in the app folder
// while the device was offline). A full synchronisation that could not list
// a folder runs again then too. The hubs are kept in one locked table under
// the store's name.
class CoordinationManager : public std::enable_shared_from_this<CoordinationManager> {
public:
    // The store's hub: made (with one remote and one local consumer) while a
    // file system is installed for the linked account; null otherwise when
    // none was made before.
    static std::shared_ptr<CoordinationManager> sharedInstance(const std::shared_ptr<ContextObject>& store);
    // Ends the store's hub: its consumers, every path listener, every status.
    static void logOut(const std::shared_ptr<ContextObject>& store);

    CoordinationManager(const std::shared_ptr<ContextObject>& store,
                        std::shared_ptr<platform::DropboxFileSystem> fileSystem,
                        std::shared_ptr<DbxPathService> pathService);
    ~CoordinationManager();
    CoordinationManager(const CoordinationManager&) = delete;
    CoordinationManager& operator=(const CoordinationManager&) = delete;

    // Runs every consumer of the system in order, on the calling thread;
    // nothing without file information. No removal of the store's files
    // (removeWhileNoEventIsApplied) runs meanwhile.
    void notifySystem(int system, int event, const std::shared_ptr<VqFileInfo>& info);
    // Runs `removal` of the store's file or folder `url` on the calling
    // thread once no event is being applied, so that no transfer writes
    // into the store while it runs; when it succeeds, the deletion of `url`
    // is owed (pendingDeletions) before any later event is applied, so that
    // nothing comes back under it. Answers what `removal` answered.
    bool removeWhileNoEventIsApplied(const std::filesystem::path& url, const std::function<bool()>& removal);
    // The removals waiting for the event being applied to end.
    int removalsWaiting() const { return removalsWaiting_; }
    // Records the deletion of the store's file or folder `url` as owed to
    // the app folder, on disk (paths left out of the mirror are not).
    void oweDeletionOf(const std::filesystem::path& url);
    std::vector<std::shared_ptr<CoordinationConsumer>> getConsumersForSystem(int system) const;
    void addLocalconsumer(std::shared_ptr<CoordinationConsumer> consumer);
    void addRemoteconsumer(std::shared_ptr<CoordinationConsumer> consumer);
    void removeLocalconsumer(const std::shared_ptr<CoordinationConsumer>& consumer);
    void removeRemoteconsumer(const std::shared_ptr<CoordinationConsumer>& consumer);

    std::shared_ptr<ContextObject> context() const { return context_.lock(); }
    const std::shared_ptr<platform::DispatchQueue>& queue() const { return queue_; }
    const std::shared_ptr<platform::DropboxFileSystem>& fileSystem() const { return fileSystem_; }
    const std::shared_ptr<DbxPathService>& pathService() const { return pathService_; }
    DbxSyncedPaths& syncedPaths() { return syncedPaths_; }
    DbxPendingDeletions& pendingDeletions() { return pendingDeletions_; }
    // Writes the synchronised paths and the deletions still owed, when changed.
    void saveState();

    // A new listener of the path (folder: with everything below it) in place
    // of any earlier one.
    void observePath(const platform::DropboxPath& path);
    void observePathAndChildren(const platform::DropboxPath& path);

    // While a full synchronisation runs, applied changes post no "REFRESH_DB" each.
    bool isBatching() const { return batching_; }
    void setBatching(bool batching) { batching_ = batching; }

    // Uploads that failed (local paths), tried again by retryFailedUploads.
    void addFailedUpload(const std::string& localPath);
    void removeFailedUpload(const std::string& localPath);
    std::set<std::string> failedUploads() const;
    // Sends each failed upload and each deletion still owed again (on the
    // calling thread, the hub's queue).
    void retryFailedUploads();
    // From now until logOut, each time the device reaches the network again
    // the store's owed full synchronisation runs, or else the failed uploads
    // are sent again on the hub's queue.
    void followNetwork();
    // Whether a folder of the app folder could not be listed by the last full
    // synchronisation, whose work is then owed.
    bool owesFullSync() const { return owesFullSync_; }
    void setOwesFullSync(bool owes) { owesFullSync_ = owes; }
    // A file of the store took a version from Dropbox: the store reloads what
    // it belongs to, on the main queue, and "REFRESH_DB" is posted unless a
    // full synchronisation is under way (it posts once at its end).
    void storeChangedAt(const std::filesystem::path& url);

private:
    void stopFollowingNetwork();

    std::weak_ptr<ContextObject> context_;
    std::shared_ptr<platform::DropboxFileSystem> fileSystem_;
    std::shared_ptr<DbxPathService> pathService_;
    std::shared_ptr<platform::DispatchQueue> queue_;
    DbxSyncedPaths syncedPaths_;
    DbxPendingDeletions pendingDeletions_;
    mutable platform::Mutex mutex_;
    // Held while an event is applied (a consumer may apply another inside
    // it) and while a removal of the store's files runs; it guards no member.
    std::recursive_mutex applying_;
    std::atomic<int> removalsWaiting_{0};
    std::vector<std::shared_ptr<CoordinationConsumer>> localSystemConsumers_ KESTRIN_GUARDED_BY(mutex_);
    std::vector<std::shared_ptr<CoordinationConsumer>> remoteSystemConsumers_ KESTRIN_GUARDED_BY(mutex_);
    std::set<std::string> failedUploads_ KESTRIN_GUARDED_BY(mutex_);
    std::shared_ptr<platform::Reachability> network_;
    std::shared_ptr<platform::NotificationObserver> networkObserver_;
    std::atomic<bool> batching_{false};
    std::atomic<bool> owesFullSync_{false};
};

}  // namespace kestrin
