#pragma once

#include <memory>

namespace platform {

inline constexpr const char* kNetworkReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

// Whether the simulated device reaches the internet, from "network.plist" in
// the device folder (key "status": 0 not reachable, 1 Wi-Fi, 2 mobile data;
// Wi-Fi when absent). setDeviceStatus (tests, the terminal) writes the
// setting and, when it changed, posts "kNetworkReachabilityChangedNotification"
// on the main queue, with the shared monitor as object, for every monitor
// whose notifier was started.
class Reachability {
public:
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();

    NetworkStatus currentReachabilityStatus() const;
    bool startNotifier();
    void stopNotifier();
    bool isNotifying() const { return notifying_; }

    static bool setDeviceStatus(NetworkStatus status);

private:
    bool notifying_ = false;
};

}  // namespace platform
