/*
 * Answers queries from a status number in a settings file and tells started monitors when that
 * number changes. No monitor caches the status: each query reads the file again. Started monitors
 * sit in a process-wide list of weak references guarded by one mutex; a change is written to the
 * file first, then the list is copied and one notification per monitor is queued on the main
 * queue.
 */
#include "platform/net/Reachability.h"

#include <mutex>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

namespace platform {
namespace {

// The monitors whose notifier is started.
std::mutex& monitorsMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<std::weak_ptr<Reachability>>& startedMonitors() {
    static std::vector<std::weak_ptr<Reachability>> monitors;
    return monitors;
}

std::filesystem::path settingsFile() { return DeviceFolder::home() / "network.plist"; }

// Falls back to Wi-Fi when the file gives no value or the number lies outside 0 to 2: a stored 7
// reads as ReachableViaWiFi, so the cast only sees declared values.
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

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(const std::string& hostName) {
    auto monitor = std::make_shared<Reachability>();
    monitor->hostName_ = hostName;
    return monitor;
}

NetworkStatus Reachability::currentReachabilityStatus() const { return storedStatus(); }

bool Reachability::startNotifier() {
    std::lock_guard lock(monitorsMutex());
    // A repeated start adds no second entry, which would post each change twice to the same
    // monitor.
    if (!notifying_) {
        auto& monitors = startedMonitors();
        // A monitor can be destroyed without being stopped, so dead entries are swept here to keep
        // the list from growing.
        std::erase_if(monitors, [](const auto& weak) { return weak.expired(); });
        // Monitors are only ever made as shared objects.
        monitors.push_back(weak_from_this());
    }
    notifying_ = true;
    return true;
}

void Reachability::stopNotifier() {
    std::lock_guard lock(monitorsMutex());
    notifying_ = false;
    std::erase_if(startedMonitors(), [this](const auto& weak) {
        auto monitor = weak.lock();
        return !monitor || monitor.get() == this;
    });
}

bool Reachability::setDeviceStatus(NetworkStatus status) {
    // Must be read before the write below; afterwards the stored and the new status would be
    // equal.
    const bool changed = storedStatus() != status;
    Value settings;
    settings.set("status", static_cast<int64_t>(status));
    if (!PropertyList::writeFile(settings, settingsFile(), PropertyList::Format::XML)) return false;
    if (!changed) return true;
    std::vector<std::weak_ptr<Reachability>> monitors;
    {
        // The list is copied so that the mutex is not held while the notifications are queued.
        std::lock_guard lock(monitorsMutex());
        monitors = startedMonitors();
    }
    for (const auto& weak : monitors) {
        DispatchQueue::main()->async([weak] {
            // A monitor stopped or gone before the notification runs is not told.
            auto monitor = weak.lock();
            if (!monitor || !monitor->isNotifying()) return;
            NSNotificationCenter::defaultCenter().postNotificationName(kNetworkReachabilityChangedNotification,
                                                                       monitor.get());
        });
    }
    return true;
}

}  // namespace platform
