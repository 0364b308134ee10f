/*
 * Runs a Bluetooth central that scans for one service, filters what it hears by advertised name
 * and passes matches to WithingsActiviteManager. sharedInstance makes the object and its
 * application observers, but no scan can start until initCentralManager has made the central.
 * Power-on starts the first scan; moving to the background or foreground restarts it with the
 * other duplicates setting. mutex_ guards the members, while scan calls are made outside it, on a
 * copy of the pointer or on the central a callback was given.
 */
#include "ui/auth/tracker/BluetoothCentralManager.h"

#include "platform/foundation/MutexLock.h"
#include "ui/auth/tracker/TrackerSingletons.h"

#include "auth/tracker/WithingsActivite.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Singleton.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIApplication.h"
#include "ui/auth/tracker/WithingsActiviteManager.h"

namespace kestrin {

namespace {

// Made with its observation of the application; a reset stops the scan of
// the central it lets go.
platform::Singleton<BluetoothCentralManager>& sharedSlot() {
    static platform::Singleton<BluetoothCentralManager> slot(
        &TrackerSingletons::group(),
        [] {
            auto made = std::make_shared<BluetoothCentralManager>();
            // Done here and not in the constructor, because weak_from_this gives an empty pointer
            // until a shared_ptr owns the object.
            made->observeApplication();
            return made;
        },
        [] {
            // The local pointer keeps the instance alive through windDown, even if the slot held
            // the last reference.
            if (auto old = sharedSlot().take()) old->windDown();
        });
    return slot;
}

}  // namespace

std::shared_ptr<BluetoothCentralManager> BluetoothCentralManager::sharedInstance() { return sharedSlot().get(); }

void BluetoothCentralManager::resetSharedInstance() {
    if (auto old = sharedSlot().take()) old->windDown();
}

void BluetoothCentralManager::windDown() {
    // Comes before the lock and the reset: it reaches the central through central(), which takes
    // mutex_ itself and would find nothing once the member is cleared.
    stopScanningForPeripherals();
    platform::MutexLock lock(mutex_);
    observers_.clear();
    centralManager_.reset();
}

bool BluetoothCentralManager::needToStartBluetoothManager() {
    return WithingsActiviteManager::isAWithingsActiviteRegistered();
}

void BluetoothCentralManager::observeApplication() {
    auto& center = platform::NSNotificationCenter::defaultCenter();
    // The handlers hold the instance weakly, so being registered with the notification center does
    // not keep it alive.
    std::weak_ptr<BluetoothCentralManager> weak = weak_from_this();
    auto background = center.addObserverForName(
        platform::UIApplicationDidEnterBackgroundNotification, nullptr, [weak](const platform::NSNotification&) {
            auto self = weak.lock();
            if (!self) return;
            {
                // The flag changes before the scan restarts, so a sighting from the new scan
                // already sees background mode and does not swap it for a scan without duplicates.
                // The inner scope frees mutex_ before the calls below, which lock it again.
                platform::MutexLock lock(self->mutex_);
                self->inBackground_ = true;
            }
            self->stopScanningForPeripherals();
            self->startScanningForPeripheralsWithDuplicates(true);
        });
    auto foreground = center.addObserverForName(
        platform::UIApplicationWillEnterForegroundNotification, nullptr, [weak](const platform::NSNotification&) {
            auto self = weak.lock();
            if (!self) return;
            {
                platform::MutexLock lock(self->mutex_);
                self->inBackground_ = false;
            }
            self->stopScanningForPeripherals();
            self->startScanningForPeripheralsWithDuplicates(false);
        });
    platform::MutexLock lock(mutex_);
    observers_ = {std::move(background), std::move(foreground)};
}

void BluetoothCentralManager::initCentralManager() {
    auto queue = platform::DispatchQueue::serial(kQueueLabel);
    // The central is given this object as a weak pointer, since this object owns the central and a
    // strong one back could keep both alive. A second call replaces both the queue and the
    // central.
    auto made = platform::CBCentralManager::make(weak_from_this(), queue);
    platform::MutexLock lock(mutex_);
    centralManagerQueue_ = std::move(queue);
    centralManager_ = std::move(made);
}

// Hands out a shared copy, so the caller can go on using the central after the lock is released,
// even if windDown drops the member meanwhile.
std::shared_ptr<platform::CBCentralManager> BluetoothCentralManager::central() const {
    platform::MutexLock lock(mutex_);
    return centralManager_;
}

bool BluetoothCentralManager::inBackground() const {
    platform::MutexLock lock(mutex_);
    return inBackground_;
}

// False without a central as well as in any state other than PoweredOn.
bool BluetoothCentralManager::isCentralManagerStarted() const {
    auto current = central();
    return current && current->state() == platform::CBManagerState::PoweredOn;
}

bool BluetoothCentralManager::isScanning() const {
    auto current = central();
    return current && current->isScanning();
}

void BluetoothCentralManager::startScanningForPeripheralsWithDuplicates(bool allowDuplicates) {
    auto current = central();
    if (!current) return;
    current->scanForPeripheralsWithServices({kTrackerService}, allowDuplicates);
    DDLogInfo(">>>>>>>>>>>>>>> Scan started!");
}

void BluetoothCentralManager::stopScanningForPeripherals() {
    auto current = central();
    if (!current) return;
    current->stopScan();
    DDLogInfo("Scan stopped! <<<<<<<<<<<<<<<");
}

void BluetoothCentralManager::centralManagerDidUpdateState(platform::CBCentralManager& central) {
    if (central.state() == platform::CBManagerState::PoweredOn) {
        DDLogInfo("Central manager is ON");
        // The central that reports, which may come before initCentralManager has kept it.
        central.scanForPeripheralsWithServices({kTrackerService}, false);
        DDLogInfo(">>>>>>>>>>>>>>> Scan started!");
    } else {
        // Reached for every state but PoweredOn, not just for a radio that is switched off.
        DDLogInfo("Central manager is OFF");
    }
}

// Advertisements without a local name are dropped before logging; named ones are logged even when
// they are not trackers. The name test is a case-sensitive substring match, so "W Activite 12"
// passes and "w activite" does not. The test reads the advertised name, while the sighting carries
// the peripheral's own name.
void BluetoothCentralManager::centralManagerDidDiscoverPeripheral(platform::CBCentralManager& central,
                                                                  const platform::CBPeripheral& peripheral,
                                                                  const platform::CBAdvertisement& advertisement,
                                                                  int rssi) {
    if (advertisement.localName.empty()) return;
    DDLogInfo("Discovered {}\nAt db: {}\nIdentifier: {}\nAdvertisement data: {} ({} bytes of manufacturer data)",
              peripheral.name, rssi, peripheral.identifier, advertisement.localName,
              advertisement.manufacturerData.size());
    if (advertisement.localName.find(kTrackerNamePart) == std::string::npos) return;
    // The scan is restarted before the sighting is handed on, so that the
    // tracker's next advertisement is heard whatever the main queue does meanwhile.
    if (!inBackground()) {
        // Without duplicates a device is reported once per scan, so only a new scan lets it be
        // heard again. Background scans allow duplicates and need no restart.
        central.stopScan();
        central.scanForPeripheralsWithServices({kTrackerService}, false);
    }
    WithingsActiviteManager::sharedInstance()->deliverSighting(
        WithingsActivite::withingsActiviteWithName(peripheral.name, advertisement.manufacturerData, rssi));
}

}  // namespace kestrin
