/*
 * Keeps one shared manager whose only working part is a serial, low-priority operation queue, set
 * up in the constructor.
 */
#include "sync/cloudkit/NetworkActivityManager.h"

#include "platform/dispatch/NSOperationQueue.h"
#include "platform/foundation/Singleton.h"
#include "sync/cloudkit/SyncSingletons.h"

namespace kestrin {

namespace {

platform::Singleton<NetworkActivityManager>& sharedNetworkActivity() {
    // Made on the first call and tied to the group of the sync singletons, which is handed over
    // here.
    static platform::Singleton<NetworkActivityManager> manager(&SyncSingletons::group());
    return manager;
}

}  // namespace

std::shared_ptr<NetworkActivityManager> NetworkActivityManager::sharedInstance() { return sharedNetworkActivity().get(); }

NetworkActivityManager::NetworkActivityManager() : activityQueue_(std::make_shared<platform::NSOperationQueue>()) {
    activityQueue_->setName(kActivityQueueName);
    // One operation at a time is what makes the queue serial.
    activityQueue_->setMaxConcurrentOperationCount(1);
    activityQueue_->setQualityOfService(platform::DispatchPriority::Low);
}

}  // namespace kestrin
