/*
 * Hands out one shared object that, from its first use, listens for the sync status notification
 * and passes it to its own handler.
 */
#include "sync/cloudkit/ActivityStatusManager.h"

#include "platform/foundation/Singleton.h"
#include "sync/cloudkit/SyncOperationCounter.h"
#include "sync/cloudkit/SyncSingletons.h"

namespace kestrin {

namespace {

platform::Singleton<ActivityStatusManager>& sharedActivityStatus() {
    static platform::Singleton<ActivityStatusManager> manager(&SyncSingletons::group());
    return manager;
}

}  // namespace

std::shared_ptr<ActivityStatusManager> ActivityStatusManager::sharedInstance() {
    auto manager = sharedActivityStatus().get();
    // Registering waits until here because weak_from_this() stays empty until a shared_ptr owns
    // the object, so the constructor could not do it.
    manager->observeSyncStatus();
    return manager;
}

void ActivityStatusManager::observeSyncStatus() {
    // Each sharedInstance() call comes through here, so the flag limits an object to one
    // registration.
    if (observing_) return;
    observing_ = true;
    std::weak_ptr<ActivityStatusManager> weakSelf = weak_from_this();
    platform::NSNotificationCenter::defaultCenter().addObserver(
        weakSelf, SyncOperationCounter::kSyncStatusChangedNotification, nullptr,
        [weakSelf](const platform::NSNotification& notification) {
            // Holding only a weak pointer, the block does not keep the manager alive, and does
            // nothing once it is gone.
            if (auto self = weakSelf.lock()) self->networkActivityStatusChanged(notification);
        });
}

void ActivityStatusManager::networkActivityStatusChanged(const platform::NSNotification&) {}

}  // namespace kestrin
