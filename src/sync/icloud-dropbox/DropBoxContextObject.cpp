/*
 * Connects a store to the linked Dropbox account, passes its local file changes on to a
 * coordination hub and runs full synchronisations with progress. Connecting comes first: it sets
 * the shared file system, obtains the hub and makes the file manager without which a full
 * synchronisation is refused. Calls start on the main queue, Dropbox lookups and change events run
 * on the hub's own queue, and results return to the main queue. The progress record is touched
 * from more than one of these places, so it is read and written under a mutex.
 */
#include "sync/icloud-dropbox/DropBoxContextObject.h"

#include <chrono>
#include <thread>

#include "items/CategoryInteractionController.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dropbox/DropboxAccount.h"
#include "platform/dropbox/DropboxAccountManager.h"
#include "platform/dropbox/DropboxErrors.h"
#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "platform/net/Reachability.h"
#include "store/RemoteContextKind.h"
#include "sync/icloud-dropbox/CoordinationManager.h"
#include "sync/icloud-dropbox/DbxFileInfo.h"
#include "sync/icloud-dropbox/DbxFileManager.h"
#include "sync/icloud-dropbox/DropboxLinkingUtil.h"
#include "sync/icloud-dropbox/LocalFileInfo.h"
#include "sync/icloud-dropbox/RemoteCoordinationConsumer.h"

namespace kestrin {

namespace {

std::shared_ptr<platform::NSUserDefaults> dropboxDefaults() { return platform::NSUserDefaults::standardUserDefaults(); }

}  // namespace

// The kind is held weakly, so contextClass() returns null once its owners have let it go.
DropBoxContextObject::DropBoxContextObject(std::shared_ptr<RemoteContextKind> kind) : kind_(std::move(kind)) {}

// An observer still registered is removed here, so that the notification center keeps no block for
// a store that is gone.
DropBoxContextObject::~DropBoxContextObject() {
    if (downloadObserver_) platform::NSNotificationCenter::defaultCenter().removeObserver(downloadObserver_);
}

platform::Error DropBoxContextObject::error(ErrorCode code, const std::string& description) {
    return platform::Error::withDescription(kErrorDomain, code, description);
}

// Completes with false when no account is linked or no file system can be made, and with true when
// the store can work, offline included. In those early cases the completion runs before this
// method returns; only the wait for the first synchronisation answers later, on the main queue.
void DropBoxContextObject::connectedToRemoteSpecifixWithCompletion(const Completion& completion) {
    platform::assertMainQueue();
    auto manager = platform::DropboxAccountManager::sharedManager();
    auto account = manager ? manager->linkedAccount() : nullptr;
    if (!account) {
        if (completion) completion(false);
        return;
    }
    platform::Error failure;
    auto fileSystem = platform::DropboxFileSystem::make(account, manager->appKey(), &failure);
    if (!fileSystem) {
        DDLogError("The Dropbox file system cannot be made: {}", failure.localizedDescription());
        if (completion) completion(false);
        return;
    }
    platform::DropboxFileSystem::setSharedFileSystem(fileSystem);
    CoordinationManager::logOut(shared_from_this());
    auto hub = CoordinationManager::sharedInstance(shared_from_this());
    // Built on the file system made above and on the hub obtained after the log-out, so it has to
    // follow both.
    fileManager_ = std::make_shared<DbxFileManager>(fileSystem, hub);
    // Offline, the store connects at once on its local copy: its changes are
    // kept for the app folder and the full synchronisation, which cannot
    // list it now, runs again once the network is back. Online, the client's
    // first synchronisation is awaited off the main queue, for a bounded time.
    auto network = platform::Reachability::reachabilityForInternetConnection();
    auto offline = [network] { return network->currentReachabilityStatus() == platform::NetworkStatus::NotReachable; };
    if (offline()) {
        DDLogInfo("Offline: the Dropbox store works on its local copy until the network is back");
        if (completion) completion(true);
        return;
    }
    // The store is not captured. The captured pointer keeps this file system alive for the whole
    // wait, even if a disconnection clears the shared one meanwhile.
    platform::DispatchQueue::global()->async([fileSystem, completion, offline] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kFirstSyncWaitSeconds);
        // Polls every 20 ms, on a steady clock so that a change of the device's time cannot
        // stretch or cut the wait. With the limit of 30 seconds, a synchronisation done after 4
        // seconds ends the loop at the next poll, while one that needs 40 is given up at about 30.
        while (!fileSystem->completedFirstSync() && !offline() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Asked again because the loop may have ended on the deadline. A network lost during the
        // wait counts as success, just as being offline at the start does.
        const bool done = fileSystem->completedFirstSync() || offline();
        if (!done) DDLogError("The Dropbox client did not complete its first synchronisation in time");
        platform::DispatchQueue::main()->async([completion, done] {
            if (completion) completion(done);
        });
    });
}

// The order matters: the hub is logged out and the file manager released while the account is
// still linked, and only then is the account unlinked and the shared file system cleared.
void DropBoxContextObject::specificDisconnectLogicWithCompletion(const Completion& completion) {
    platform::assertMainQueue();
    dropboxDefaults()->removeObjectForKey(kCurrentContextIDKey);
    dropboxDefaults()->synchronize();
    CoordinationManager::logOut(shared_from_this());
    fileManager_.reset();
    DropboxLinkingUtil::unlinkCurrentLinkedAccount();
    platform::DropboxFileSystem::setSharedFileSystem(nullptr);
    if (completion) completion(true);
}

// Records the account twice: in the list of registered accounts and as the current one, which
// hasBeenConnected() later compares with the linked user. Without an account ID nothing is
// written.
void DropBoxContextObject::registerContext() {
    if (!accountID()) return;
    registerAccountID(*accountID());
    dropboxDefaults()->setObject(platform::Value(*accountID()), kCurrentContextIDKey);
    dropboxDefaults()->synchronize();
}

// Leaves the current account's key in the defaults; that key is removed on disconnection.
void DropBoxContextObject::unregisterContext() {
    if (accountID()) unregisterAccountID(*accountID());
}

bool DropBoxContextObject::hasBeenConnected() const {
    auto linked = DropboxLinkingUtil::linkedUserID();
    auto current = dropboxDefaults()->stringForKey(kCurrentContextIDKey);
    // Both IDs must exist, so a missing linked user and a missing stored ID do not count as a
    // match.
    return linked && current && *linked == *current;
}

void DropBoxContextObject::sendSyncModificationAtURL(const std::filesystem::path& url) {
    if (isConnectedToRemoteServer()) dropboxFileModificationWithUrl(url);
}

bool DropBoxContextObject::runLocalRemoval(const std::filesystem::path& url, const std::function<bool()>& removal) {
    // The hub's transfers write into the store: a download under a folder
    // being removed would leave the folder in place.
    auto hub = isConnectedToRemoteServer() ? CoordinationManager::sharedInstance(shared_from_this()) : nullptr;
    // Without a hub the removal runs directly; either way its own result is returned.
    return hub ? hub->removeWhileNoEventIsApplied(url, removal) : removal();
}

void DropBoxContextObject::sendSyncDeleteAtURL(const std::filesystem::path& url) {
    if (isConnectedToRemoteServer()) dropboxFileDeletionWithUrl(url);
}

void DropBoxContextObject::dropboxFileModificationWithUrl(const std::filesystem::path& url) {
    auto hub = CoordinationManager::sharedInstance(shared_from_this());
    if (!hub) return;
    // The queued block holds the hub weakly, so that waiting work does not keep a logged-out hub
    // alive; if the hub is gone by then, the block ends without doing anything.
    std::weak_ptr<CoordinationManager> weakHub = hub;
    hub->queue()->async([weakHub, url] {
        auto hub = weakHub.lock();
        auto store = hub ? hub->context() : nullptr;
        if (!store) return;
        auto info = std::make_shared<LocalFileInfo>(url);
        auto relative = DbxFileInfo::relativePath(store->directoryPath(), url);
        auto path = relative ? platform::DropboxPath::fromString(*relative) : std::nullopt;
        // A file that has no path relative to the store's directory, or whose path Dropbox does
        // not accept, is not mirrored.
        if (!path) return;
        hub->retryFailedUploads();
        platform::Error failure;
        // Only a definite "not found" means creation. Any other failure leaves it unknown whether
        // the file exists, so no event is sent and the upload is noted for a later attempt.
        if (hub->fileSystem()->fileInfoForPath(*path, &failure)) {
            hub->notifySystem(CoordinationSystemLocal, CoordinationEventModify, info);
        } else if (failure.code == platform::kDropboxErrorNotFound) {
            hub->notifySystem(CoordinationSystemLocal, CoordinationEventCreate, info);
        } else {
            // Kept for the next attempt rather than lost.
            DDLogError("Error while retrieving the file in dropbox {} : {}", *relative, failure.localizedDescription());
            hub->addFailedUpload(url.string());
        }
        hub->saveState();
    });
}

// Sends the deletion without first asking whether the app folder has the file, unlike a
// modification. The debt is recorded in the caller's turn, before the block is queued.
void DropBoxContextObject::dropboxFileDeletionWithUrl(const std::filesystem::path& url) {
    auto hub = CoordinationManager::sharedInstance(shared_from_this());
    if (!hub) return;
    // Kept on disk before it is sent, so that an app that ends first still
    // owes it at its next launch.
    hub->oweDeletionOf(url);
    std::weak_ptr<CoordinationManager> weakHub = hub;
    hub->queue()->async([weakHub, url] {
        if (auto hub = weakHub.lock()) {
            hub->notifySystem(CoordinationSystemLocal, CoordinationEventDelete, std::make_shared<LocalFileInfo>(url));
            hub->saveState();
        }
    });
}

// Counts one downloaded file and reports the share done: the 10th of 40 files gives 0.25. Does
// nothing when no synchronisation has set up a record.
void DropBoxContextObject::updateFirstSync() {
    ProgressHandler handler;
    double progress = 0;
    {
        platform::MutexLock lock(syncPropertiesMutex_);
        if (!currentSyncProperties_) return;
        const auto n = ++currentSyncProperties_->nbItemsSync;
        // Avoids a division by zero when the app folder was counted as empty or could not be
        // listed.
        if (currentSyncProperties_->totalNbItems == 0) return;
        progress = static_cast<double>(n) / static_cast<double>(currentSyncProperties_->totalNbItems);
        handler = currentSyncProperties_->updateBlock;
    }
    // The handler was copied under the lock and is called after its release, so a slow handler
    // does not hold up the queue that is synchronising.
    platform::DispatchQueue::main()->async([handler, progress] {
        if (handler) handler(progress);
    });
}

// The handler gets 0 at once, then a fraction for each download, and 1 at the end. The total
// covers every file counted in the app folder but only downloads advance it, so the fractions may
// stop short of 1 before that last call.
void DropBoxContextObject::startFullSynchronizationWithHandler(const ProgressHandler& handler,
                                                               const SyncCompletion& completion) {
    platform::assertMainQueue();
    auto linked = DropboxLinkingUtil::linkedUserID();
    auto hub = CoordinationManager::sharedInstance(shared_from_this());
    if (!linked || !accountID() || *linked != *accountID() || !fileManager_ || !hub) {
        if (completion) completion(false, error(ErrorNotLinked, "This Dropbox store is not the linked one."));
        return;
    }
    if (handler) handler(0);
    // Read before the flag is cleared, because the queued block needs the old value.
    const bool keepAll = isInFirstUse();
    if (keepAll) setIsInFirstUse(false);
    if (handler) {
        // A strong reference here would let the notification center keep the store alive, and its
        // destructor would then not run to remove the observer.
        std::weak_ptr<DropBoxContextObject> weak =
            std::static_pointer_cast<DropBoxContextObject>(shared_from_this());
        downloadObserver_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            DbxFileInfo::kDownloadedNotification, nullptr, [weak](const platform::NSNotification&) {
                if (auto store = weak.lock()) store->updateFirstSync();
            });
    }
    auto self = std::static_pointer_cast<DropBoxContextObject>(shared_from_this());
    // Copied because a disconnection resets the member on the main queue while the block may still
    // be running.
    auto fileManager = fileManager_;
    hub->queue()->async([self, fileManager, hub, handler, completion, keepAll] {
        if (handler) {
            // Set before forceSync() starts, so that the first download already finds a total to
            // be measured against.
            platform::MutexLock lock(self->syncPropertiesMutex_);
            self->currentSyncProperties_ =
                SyncProperties{DropboxLinkingUtil::numberOfDropboxItemsInFolder("/"), 0, handler};
        }
        hub->setBatching(true);
        fileManager->forceSync(platform::DropboxPath::root(), keepAll);
        hub->setBatching(false);
        {
            platform::MutexLock lock(self->syncPropertiesMutex_);
            // From here on a late download notification finds no record and is ignored.
            self->currentSyncProperties_.reset();
        }
        // The observer is set on the main queue, so it is removed there too. Progress calls
        // already queued there run before the final 1.
        platform::DispatchQueue::main()->async([self, handler, completion] {
            if (self->downloadObserver_) {
                platform::NSNotificationCenter::defaultCenter().removeObserver(self->downloadObserver_);
                self->downloadObserver_.reset();
            }
            platform::NSNotificationCenter::defaultCenter().postNotificationName(
                kRefreshDBNotification);
            if (handler) handler(1);
            if (completion) completion(true, std::nullopt);
        });
    });
}

std::optional<std::string> DropBoxContextObject::removeWarningMessage() const {
    std::string text = platform::NSLocalizedString(
        "Are you sure you want to unlink this account?\nYou have the option to keep your categories locally or have "
        "them removed when disconnecting from %@.\nIf you choose to keep your categories locally, they will be "
        "merged with %@ data when reconnecting to the same account.");
    // Searches from the start each time; this ends because the inserted name contains no
    // placeholder itself.
    for (auto at = text.find("%@"); at != std::string::npos; at = text.find("%@")) text.replace(at, 2, "Dropbox");
    return text;
}

}  // namespace kestrin
