#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auth/tracker/WithingsActivite.h"
#include "common/DoorNotifications.h"
#include "platform/bluetooth/BluetoothAir.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/MainQueueFixture.h"
#include "ui/auth/tracker/BluetoothCentralManager.h"
#include "ui/auth/tracker/WithingsActiviteManager.h"

namespace kestrin::test {

// The tracker lock on the virtual clock, fed by the simulated radio through
// the real central (its "Bluetooth" queue) as a tracker would feed it.
// Counts "LockDoor" and records any manager state touched off the main queue.
class TrackerTest : public UIKitTestCase {
protected:
    static inline const platform::Bytes kTracker{0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0xf6};
    static inline const platform::Bytes kOtherTracker{0x00, 0x1a, 0xff};

    void SetUp() override {
        UIKitTestCase::SetUp();
        resetTracker();
        platform::setMainQueueViolationHandler([this](const platform::MainQueueViolation& v) {
            std::lock_guard lock(violationMutex);
            violations.push_back(v.function);
        });
        lockObserver = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            kLockDoorNotification, nullptr,
            [this](const platform::NSNotification&) { ++lockDoorPosted; });
    }
    void TearDown() override {
        lockObserver.reset();
        resetTracker();
        platform::setMainQueueViolationHandler(nullptr);
        UIKitTestCase::TearDown();
    }
    static void resetTracker() {
        BluetoothCentralManager::resetSharedInstance();
        WithingsActiviteManager::resetSharedInstance();
        platform::BluetoothAir::resetShared();
    }

    static std::shared_ptr<WithingsActiviteManager> manager() { return WithingsActiviteManager::sharedInstance(); }

    // The central started as the app starts it, scanning once powered.
    void startCentral() {
        BluetoothCentralManager::sharedInstance()->initCentralManager();
        ASSERT_TRUE(settleUntil([] { return BluetoothCentralManager::sharedInstance()->isScanning(); }));
    }
    // Pairs the tracker and starts the central.
    void pairTracker(const std::string& name = "W Activite Steel") {
        manager()->registerWithingsActivite(WithingsActivite::withingsActiviteWithName(name, kTracker, -60));
        startCentral();
    }

    // One advertisement heard by the central, waited for until the manager
    // has recorded it on the main queue.
    void sight(const platform::Bytes& identifier, int rssi, const std::string& name = "W Activite Steel") {
        platform::BluetoothAir::shared()->advertise(name, identifier, rssi);
        const std::string mac = WithingsActiviteManager::macAddressForIdentifier(identifier);
        const double now = platform::Clock::now();
        ASSERT_TRUE(settleUntil([&] {
            const auto watches = manager()->allDiscoveredWatches();
            auto found = watches.find(mac);
            if (found == watches.end()) return false;
            const auto* seen = found->second["timestamp"].date();
            return seen && seen->timeIntervalSince1970() >= now && found->second["db"].integerOr() == rssi;
        })) << "sighting of " << mac << " never reached the manager";
        settle();
    }
    void expectNoViolations() {
        std::lock_guard lock(violationMutex);
        EXPECT_TRUE(violations.empty()) << violations.size() << " calls off the main queue, first " << violations.front();
    }

    int lockDoorPosted = 0;
    std::shared_ptr<platform::NotificationObserver> lockObserver;
    std::mutex violationMutex;
    std::vector<std::string> violations;
};

}  // namespace kestrin::test
