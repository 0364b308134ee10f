/*
 * Keeps one hub per store name and runs that store's file events through it. An event enters at
 * notifySystem, which holds applying_ while the consumers of one side run in turn; removals of
 * store files take the same lock, so that the two do not overlap between threads. The other lock,
 * mutex_, covers only brief access to members and is released before any consumer runs. Work that
 * could not be sent waits in failedUploads_ and pendingDeletions_, and retryFailedUploads feeds it
 * back through notifySystem, here when the network returns. logOut takes down what sharedInstance
 * set up.
 */
#include "sync/icloud-dropbox/CoordinationManager.h"

#include <algorithm>

#include "items/CategoryInteractionController.h"
#include "platform/dropbox/DropboxAccount.h"
#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/net/Reachability.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ContextObject.h"
#include "sync/icloud-dropbox/DbxDirectoryPathListener.h"
#include "sync/icloud-dropbox/DbxFileInfo.h"
#include "sync/icloud-dropbox/DbxFilePathListener.h"
#include "sync/icloud-dropbox/DbxLocalCoordinationConsumer.h"
#include "sync/icloud-dropbox/DbxPathService.h"
#include "sync/icloud-dropbox/LocalFileInfo.h"
#include "sync/icloud-dropbox/RemoteCoordinationConsumer.h"

namespace kestrin {

namespace {

// Must be held around every use of hubs(), which does no locking itself.
std::mutex hubsMutex;
std::map<std::string, std::shared_ptr<CoordinationManager>>& hubs() {
    static std::map<std::string, std::shared_ptr<CoordinationManager>> table;
    return table;
}

}  // namespace

// The table stays locked from the lookup to the insertion, so two threads asking for the same
// store cannot each make a hub.
std::shared_ptr<CoordinationManager> CoordinationManager::sharedInstance(const std::shared_ptr<ContextObject>& store) {
    if (!store) return nullptr;
    std::lock_guard lock(hubsMutex);
    auto found = hubs().find(store->name());
    // An existing hub is handed out before the account is looked at; the link matters only for
    // making a new one.
    if (found != hubs().end()) return found->second;
    auto fileSystem = platform::DropboxFileSystem::sharedFileSystem();
    if (!fileSystem || !fileSystem->account()->isLinked()) return nullptr;
    // The hub has to be owned by a shared_ptr before the next steps: the consumers are given that
    // pointer, and followNetwork calls weak_from_this, which would still be empty inside the
    // constructor.
    auto hub = std::make_shared<CoordinationManager>(store, fileSystem, DbxPathService::sharedInstance());
    hub->addRemoteconsumer(std::make_shared<RemoteCoordinationConsumer>(hub));
    hub->addLocalconsumer(std::make_shared<DbxLocalCoordinationConsumer>(hub));
    hub->followNetwork();
    hubs()[store->name()] = hub;
    return hub;
}

// Takes the hub out of the table first, so that later calls of sharedInstance no longer find it,
// and then dismantles it without holding hubsMutex. The local pointer keeps the hub alive until
// the end.
void CoordinationManager::logOut(const std::shared_ptr<ContextObject>& store) {
    if (!store) return;
    std::shared_ptr<CoordinationManager> hub;
    {
        std::lock_guard lock(hubsMutex);
        auto found = hubs().find(store->name());
        if (found == hubs().end()) return;
        hub = found->second;
        hubs().erase(found);
    }
    {
        platform::MutexLock lock(hub->mutex_);
        // An event that reaches notifySystem after this finds empty lists and does nothing; one
        // that has already copied its list still runs to its end.
        hub->localSystemConsumers_.clear();
        hub->remoteSystemConsumers_.clear();
    }
    hub->stopFollowingNetwork();
    hub->pathService_->removeAllObserver(hub->fileSystem_.get());
    hub->pathService_->removeAllStatus();
    hub->saveState();
}

// The store must not be null, because its name and folder are read here, although only a weak
// reference to it is kept.
CoordinationManager::CoordinationManager(const std::shared_ptr<ContextObject>& store,
                                         std::shared_ptr<platform::DropboxFileSystem> fileSystem,
                                         std::shared_ptr<DbxPathService> pathService)
    : context_(store), fileSystem_(std::move(fileSystem)), pathService_(std::move(pathService)),
      queue_(platform::DispatchQueue::serial("dropbox." + store->name())),
      syncedPaths_(store->contextInfoDirectoryPath() / DbxSyncedPaths::kFileName),
      pendingDeletions_(store->contextInfoDirectoryPath() / DbxPendingDeletions::kFileName) {}

void CoordinationManager::saveState() {
    syncedPaths_.save();
    pendingDeletions_.save();
}

// The monitor and the observation end with the hub: a monitor that goes
// away leaves no trace among the started ones, and the hub may be destroyed
// at exit, after the list of started monitors.
CoordinationManager::~CoordinationManager() = default;

void CoordinationManager::followNetwork() {
    // A monitor of the hub's own, so that no other user of the network's
    // notifications can stop this one's.
    auto network = platform::Reachability::reachabilityWithHostName({});
    // The callback holds the hub and the monitor weakly, so that being registered prolongs the
    // life of neither; it does nothing once either is gone.
    std::weak_ptr<CoordinationManager> weak = weak_from_this();
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        platform::kNetworkReachabilityChangedNotification, network.get(),
        [weak, monitor = std::weak_ptr<platform::Reachability>(network)](const platform::NSNotification&) {
            auto network = monitor.lock();
            auto hub = weak.lock();
            if (!hub || !network || network->currentReachabilityStatus() == platform::NetworkStatus::NotReachable)
                return;
            // On the main queue, where full synchronisations start; it sends
            // the failed uploads first.
            auto store = hub->context();
            if (hub->owesFullSync() && store) return store->startFullSynchronizationWithHandler(nullptr, nullptr);
            // Captures the weak pointer again, not the locked hub, so a queued retry does not keep
            // a hub alive that has ended meanwhile.
            hub->queue()->async([weak] {
                if (auto hub = weak.lock()) {
                    hub->retryFailedUploads();
                    hub->saveState();
                }
            });
        });
    // Started only once the observer is in place, so that a change reported straight away is
    // heard.
    network->startNotifier();
    platform::MutexLock lock(mutex_);
    network_ = std::move(network);
    networkObserver_ = std::move(observer);
}

// Moves both members out under mutex_ and stops the monitor after releasing it, so no outside code
// runs under the lock. Moving leaves the members null, which makes a second call harmless.
void CoordinationManager::stopFollowingNetwork() {
    std::shared_ptr<platform::Reachability> network;
    std::shared_ptr<platform::NotificationObserver> observer;
    {
        platform::MutexLock lock(mutex_);
        network = std::move(network_);
        observer = std::move(networkObserver_);
    }
    if (network) network->stopNotifier();
}

// Works on a copy of the consumer list, so a consumer may add or remove consumers while it runs;
// such a change counts from the next event on.
void CoordinationManager::notifySystem(int system, int event, const std::shared_ptr<VqFileInfo>& info) {
    if (!info) return;
    std::lock_guard applying(applying_);
    for (auto& consumer : getConsumersForSystem(system)) consumer->onNotifyEvent(event, info);
}

bool CoordinationManager::removeWhileNoEventIsApplied(const std::filesystem::path& url, const std::function<bool()>& removal) {
    // Raised before blocking on the lock, so that removalsWaiting shows the wait while an event is
    // still being applied. It drops as soon as the lock is held: a removal that is running no
    // longer counts as waiting.
    ++removalsWaiting_;
    std::unique_lock applying(applying_);
    --removalsWaiting_;
    if (!removal()) return false;
    // Still under applying_, so the next event already finds the deletion recorded. A failed
    // removal returns earlier and owes nothing.
    oweDeletionOf(url);
    return true;
}

void CoordinationManager::oweDeletionOf(const std::filesystem::path& url) {
    auto store = context();
    // No relative path results when the store is gone or relativePath gives none for the URL;
    // nothing is recorded then.
    const auto relative = store ? DbxFileInfo::relativePath(store->directoryPath(), url) : std::nullopt;
    if (!relative || DbxFileInfo::isLeftOut(*relative)) return;
    pendingDeletions_.add(*relative);
    pendingDeletions_.save();
}

std::vector<std::shared_ptr<CoordinationConsumer>> CoordinationManager::getConsumersForSystem(int system) const {
    platform::MutexLock lock(mutex_);
    // Returns a copy made under the lock, which callers can walk after the lock is released.
    return system == CoordinationSystemLocal ? localSystemConsumers_ : remoteSystemConsumers_;
}

void CoordinationManager::addLocalconsumer(std::shared_ptr<CoordinationConsumer> consumer) {
    platform::MutexLock lock(mutex_);
    localSystemConsumers_.push_back(std::move(consumer));
}

void CoordinationManager::addRemoteconsumer(std::shared_ptr<CoordinationConsumer> consumer) {
    platform::MutexLock lock(mutex_);
    remoteSystemConsumers_.push_back(std::move(consumer));
}

void CoordinationManager::removeLocalconsumer(const std::shared_ptr<CoordinationConsumer>& consumer) {
    platform::MutexLock lock(mutex_);
    std::erase(localSystemConsumers_, consumer);
}

void CoordinationManager::removeRemoteconsumer(const std::shared_ptr<CoordinationConsumer>& consumer) {
    platform::MutexLock lock(mutex_);
    std::erase(remoteSystemConsumers_, consumer);
}

// The earlier listener is taken off the file system before setObserver replaces it, or it would
// stay registered there beside the new one. The new listener is in the path service's table before
// it is registered for changes.
void CoordinationManager::observePath(const platform::DropboxPath& path) {
    auto listener = std::make_shared<DbxFilePathListener>(weak_from_this());
    if (auto earlier = pathService_->getObserverForPath(path.stringValue())) fileSystem_->removeObserver(earlier.get());
    pathService_->setObserver(listener, path.stringValue());
    listener->registerWith(*fileSystem_, path, false);
}

// Replaces listeners in the same order as observePath; the final true extends the registration to
// what lies below the folder.
void CoordinationManager::observePathAndChildren(const platform::DropboxPath& path) {
    auto listener = std::make_shared<DbxDirectoryPathListener>(weak_from_this());
    if (auto earlier = pathService_->getObserverForPath(path.stringValue())) fileSystem_->removeObserver(earlier.get());
    pathService_->setObserver(listener, path.stringValue());
    listener->registerWith(*fileSystem_, path, true);
}

void CoordinationManager::addFailedUpload(const std::string& localPath) {
    platform::MutexLock lock(mutex_);
    // A set, so a path that fails several times is kept, and retried, once.
    failedUploads_.insert(localPath);
}

void CoordinationManager::removeFailedUpload(const std::string& localPath) {
    platform::MutexLock lock(mutex_);
    failedUploads_.erase(localPath);
}

std::set<std::string> CoordinationManager::failedUploads() const {
    platform::MutexLock lock(mutex_);
    return failedUploads_;
}

// Owed deletions go out before the uploads. Without a store they are skipped, since their relative
// paths need its folder, but the uploads are still tried because they are kept as local paths.
void CoordinationManager::retryFailedUploads() {
    auto store = context();
    if (store)
        for (const auto& relative : pendingDeletions_.paths())
            if (auto url = DbxFileInfo::localURL(store->directoryPath(), relative))
                notifySystem(CoordinationSystemLocal, CoordinationEventDelete, std::make_shared<LocalFileInfo>(*url));
    // Iterates over a copy, so entries can be taken out of failedUploads_ during the loop, both
    // below and by the consumers.
    for (const auto& path : failedUploads()) {
        auto info = std::make_shared<LocalFileInfo>(path);
        std::error_code code;
        if (!std::filesystem::exists(path, code)) {
            // A file that is gone has nothing left to send, so its entry is dropped instead of
            // being retried each time.
            removeFailedUpload(path);
            continue;
        }
        // Sending does not itself clear the entry; it stays for the next retry until
        // removeFailedUpload is called for the path.
        notifySystem(CoordinationSystemLocal, CoordinationEventModify, info);
    }
}

void CoordinationManager::storeChangedAt(const std::filesystem::path& url) {
    auto store = context();
    if (!store) return;
    // Read now and not on the main queue: a full synchronisation may end before the block runs,
    // and a change applied during it should still post nothing of its own.
    const bool batching = isBatching();
    // The block holds the store strongly, so it lives until the reload is done. The notification
    // follows the reload, so that its observers find the new state.
    platform::DispatchQueue::main()->async([store, url, batching] {
        FileChanges::analyseChangeAtURL(store, url);
        if (!batching)
            platform::NSNotificationCenter::defaultCenter().postNotificationName(
                kRefreshDBNotification);
    });
}

}  // namespace kestrin
