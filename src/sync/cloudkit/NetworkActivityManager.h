#pragma once

#include <memory>

namespace platform {
class NSOperationQueue;
}

namespace kestrin {

// The network-activity indicator of transfers. The app shows none:
// startActivity and stopActivity are accepted around transfers and do
// nothing. One shared instance; any thread.
class NetworkActivityManager {
public:
    static constexpr const char* kActivityQueueName = "ZM network activity queue";

    static std::shared_ptr<NetworkActivityManager> sharedInstance();
    static void startActivity() {}
    static void stopActivity() {}

    NetworkActivityManager();
    NetworkActivityManager(const NetworkActivityManager&) = delete;
    NetworkActivityManager& operator=(const NetworkActivityManager&) = delete;

    // A serial queue of low priority.
    const std::shared_ptr<platform::NSOperationQueue>& activityQueue() const { return activityQueue_; }
    int numberCallToSetVisible() const { return numberCallToSetVisible_; }

private:
    std::shared_ptr<platform::NSOperationQueue> activityQueue_;
    int numberCallToSetVisible_ = 0;
};

}  // namespace kestrin
