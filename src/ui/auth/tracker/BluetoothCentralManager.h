#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/bluetooth/CBCentralManager.h"
#include "platform/bluetooth/CBCentralManagerDelegate.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {
class DispatchQueue;
class NotificationObserver;
}  // namespace platform

namespace kestrin {

// The Bluetooth Low Energy central that looks for activity trackers: it scans
// for the trackers' service and hands every tracker it hears (local name
// containing "W Activite") to the shared WithingsActiviteManager. Its events
// arrive on its own serial queue "Bluetooth". In the foreground it scans
// without duplicates and restarts the scan after each sighting, so that the
// same tracker is heard again at its next advertisement; in the background it
// scans with duplicates. Once started it scans for the life of the process.
// Callable from any thread.
class BluetoothCentralManager : public platform::CBCentralManagerDelegate,
                                public std::enable_shared_from_this<BluetoothCentralManager> {
public:
    static constexpr const char* kTrackerService = "00000020-5749-5448-0034-000000000000";
    static constexpr const char* kTrackerNamePart = "W Activite";
    static constexpr const char* kQueueLabel = "Bluetooth";

    // The shared central (made on first use; it then follows the application's
    // background and foreground).
    static std::shared_ptr<BluetoothCentralManager> sharedInstance();
    // Lets go of the shared instance and its central; for tests.
    static void resetSharedInstance();

    // Whether the app must start the central at launch: a tracker is paired.
    static bool needToStartBluetoothManager();

    // Makes the queue and the central; scanning starts when it reports power.
    void initCentralManager();
    bool isCentralManagerStarted() const;
    // Whether the central is scanning now.
    bool isScanning() const;
    void startScanningForPeripheralsWithDuplicates(bool allowDuplicates);
    void stopScanningForPeripherals();

    void centralManagerDidUpdateState(platform::CBCentralManager& central) override;
    void centralManagerDidDiscoverPeripheral(platform::CBCentralManager& central, const platform::CBPeripheral& peripheral,
                                             const platform::CBAdvertisement& advertisement, int rssi) override;

    // Follows the application's background and foreground (once, when made).
    void observeApplication();
    // Stops the scan and lets go of the central of an instance that is let go.
    void windDown();
    BluetoothCentralManager() = default;
    BluetoothCentralManager(const BluetoothCentralManager&) = delete;
    BluetoothCentralManager& operator=(const BluetoothCentralManager&) = delete;

private:
    std::shared_ptr<platform::CBCentralManager> central() const;
    bool inBackground() const;

    mutable platform::Mutex mutex_;
    std::shared_ptr<platform::CBCentralManager> centralManager_ KESTRIN_GUARDED_BY(mutex_);
    std::shared_ptr<platform::DispatchQueue> centralManagerQueue_ KESTRIN_GUARDED_BY(mutex_);
    bool inBackground_ KESTRIN_GUARDED_BY(mutex_) = false;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace kestrin
