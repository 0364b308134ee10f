/*
 * Answers the locks' questions about the paired tracker by forwarding to the shared tracker and
 * Bluetooth managers, holding no state of its own.
 */
#include "shell/ActivityTrackerLock.h"

#include "ui/auth/tracker/BluetoothCentralManager.h"
#include "ui/auth/tracker/WithingsActiviteManager.h"

namespace kestrin {

namespace {

class AppActivityTrackerLock final : public ActivityTrackerLock {
public:
    bool isActivityTrackerRegistered() override { return WithingsActiviteManager::isAWithingsActiviteRegistered(); }
    bool isPairedActivityTrackerInRange() override {
        // Registration is tested first, so with no tracker registered the answer is false and the
        // shared manager is not asked for the range.
        return WithingsActiviteManager::isAWithingsActiviteRegistered() &&
               WithingsActiviteManager::sharedInstance()->isPairedActiviteInRange();
    }
    void startBluetoothCentral() override {
        // Returning here skips both the radio's set-up and the tracker's notifications.
        if (!BluetoothCentralManager::needToStartBluetoothManager()) return;
        BluetoothCentralManager::sharedInstance()->initCentralManager();
        WithingsActiviteManager::sharedInstance()->registerNotifications();
    }
    // Has no such check: the app's termination calls this even when the start returned early.
    void stopBluetoothScanning() override { BluetoothCentralManager::sharedInstance()->stopScanningForPeripherals(); }
};

}  // namespace

std::shared_ptr<ActivityTrackerLock> ActivityTrackerLock::makeForApp() {
    return std::make_shared<AppActivityTrackerLock>();
}

}  // namespace kestrin
