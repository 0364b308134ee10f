#include "platform/net/Reachability.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

namespace platform {
namespace {

std::filesystem::path settingsFile() { return DeviceFolder::home() / "network.plist"; }

NetworkStatus storedStatus() {
    auto stored = PropertyList::readFile(settingsFile());
    const auto status = stored ? (*stored)["status"].integerOr(1) : 1;
    return status >= 0 && status <= 2 ? static_cast<NetworkStatus>(status) : NetworkStatus::ReachableViaWiFi;
}

}  // namespace

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    static auto shared = std::make_shared<Reachability>();
    return shared;
}

NetworkStatus Reachability::currentReachabilityStatus() const { return storedStatus(); }

bool Reachability::startNotifier() {
    notifying_ = true;
    return true;
}

void Reachability::stopNotifier() { notifying_ = false; }

bool Reachability::setDeviceStatus(NetworkStatus status) {
    const bool changed = storedStatus() != status;
    Value settings;
    settings.set("status", static_cast<int64_t>(status));
    if (!PropertyList::writeFile(settings, settingsFile(), PropertyList::Format::XML)) return false;
    auto shared = reachabilityForInternetConnection();
    if (changed && shared->isNotifying()) {
        DispatchQueue::main()->async([shared] {
            NSNotificationCenter::defaultCenter().postNotificationName(kNetworkReachabilityChangedNotification,
                                                                       shared.get());
        });
    }
    return true;
}

}  // namespace platform
