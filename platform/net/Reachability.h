#pragma once

#include <memory>
#include <string>

namespace platform {

inline constexpr const char* kNetworkReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

// Whether the simulated device reaches the internet, from "network.plist" in
// the device folder (key "status": 0 not reachable, 1 Wi-Fi, 2 mobile data;
// Wi-Fi when absent). setDeviceStatus (tests, the terminal) writes the
// setting and, when it changed, posts "kNetworkReachabilityChangedNotification"
// on the main queue, with the monitor as object, for every monitor whose
// notifier is started. A monitor of a host follows the same switch: the
// device's network is the only thing between the app and any host.
class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();
    // A new monitor of one host (its name is kept, not resolved).
    static std::shared_ptr<Reachability> reachabilityWithHostName(const std::string& hostName);
    // The host watched; "" for the internet monitor.
    const std::string& hostName() const { return hostName_; }

    NetworkStatus currentReachabilityStatus() const;
    bool startNotifier();
    void stopNotifier();
    bool isNotifying() const { return notifying_; }

    static bool setDeviceStatus(NetworkStatus status);

private:
    std::string hostName_;
    bool notifying_ = false;
};

}  // namespace platform
