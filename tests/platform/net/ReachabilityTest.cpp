// Whether the simulated device reaches the internet, and the notification of a change.
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/net/Reachability.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

using platform::NetworkStatus;
using platform::Reachability;

class ReachabilityTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
    }
    void TearDown() override {
        // The internet monitor is shared, so a notifier left running would carry over into the
        // next test. It is stopped first, then the queue is cleaned up and the device goes last,
        // the reverse of SetUp().
        Reachability::reachabilityForInternetConnection()->stopNotifier();
        cleanUpMainQueue();
        TestDevice::TearDown();
    }
};

TEST_F(ReachabilityTest, TheStatusComesFromTheDeviceSettingsAndAChangeIsPostedOnTheMainQueue) {
    auto reachability = Reachability::reachabilityForInternetConnection();
    EXPECT_EQ(reachability->currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi) << "no settings";
    std::vector<const void*> senders;
    auto token = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        platform::kNetworkReachabilityChangedNotification, nullptr,
        [&](const platform::NSNotification& n) { senders.push_back(n.object); });

    ASSERT_TRUE(Reachability::setDeviceStatus(NetworkStatus::NotReachable));
    // The condition never holds, so this only runs the main queue up to the 0.2 limit, giving an
    // unwanted notification time to show up.
    settleUntil([] { return false; }, 0.2);
    EXPECT_TRUE(senders.empty()) << "nothing is posted before the notifier starts";
    // The status follows the device setting even though no notifier is running.
    EXPECT_EQ(reachability->currentReachabilityStatus(), NetworkStatus::NotReachable);

    ASSERT_TRUE(reachability->startNotifier());
    ASSERT_TRUE(Reachability::setDeviceStatus(NetworkStatus::ReachableViaWWAN));
    // Setting the same status again is no change, so senders must still hold one entry after the
    // extra wait below.
    ASSERT_TRUE(Reachability::setDeviceStatus(NetworkStatus::ReachableViaWWAN));
    EXPECT_TRUE(settleUntil([&] { return !senders.empty(); }));
    settleUntil([] { return false; }, 0.2);
    EXPECT_EQ(senders, (std::vector<const void*>{reachability.get()})) << "once per change, from the shared monitor";
    EXPECT_EQ(reachability->currentReachabilityStatus(), NetworkStatus::ReachableViaWWAN);
}

TEST_F(ReachabilityTest, AHostMonitorFollowsTheDeviceSwitchAndIsToldWhileStarted) {
    auto host = Reachability::reachabilityWithHostName("www.example.com");
    auto other = Reachability::reachabilityWithHostName("127.0.0.1");
    EXPECT_EQ(host->hostName(), "www.example.com");
    std::vector<const void*> senders;
    auto token = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        platform::kNetworkReachabilityChangedNotification, nullptr,
        [&](const platform::NSNotification& n) { senders.push_back(n.object); });
    ASSERT_TRUE(host->startNotifier());
    ASSERT_TRUE(other->startNotifier());
    // Started and stopped again, this monitor must stay silent, so the change below is reported by
    // host alone.
    other->stopNotifier();

    ASSERT_TRUE(Reachability::setDeviceStatus(NetworkStatus::NotReachable));
    EXPECT_TRUE(settleUntil([&] { return !senders.empty(); }));
    EXPECT_EQ(host->currentReachabilityStatus(), NetworkStatus::NotReachable);
    EXPECT_EQ(senders, (std::vector<const void*>{host.get()}));

    host.reset();  // a monitor released while started is not told
    senders.clear();
    // This monitor now serves as a witness: its notification shows that the change was posted, and
    // a single entry in senders shows that the released monitor added none.
    ASSERT_TRUE(other->startNotifier());
    ASSERT_TRUE(Reachability::setDeviceStatus(NetworkStatus::ReachableViaWiFi));
    EXPECT_TRUE(settleUntil([&] { return !senders.empty(); }));
    EXPECT_EQ(senders, (std::vector<const void*>{other.get()}));
    // TearDown() stops only the shared internet monitor, so this one is stopped here.
    other->stopNotifier();
}

}  // namespace
}  // namespace kestrin::test
