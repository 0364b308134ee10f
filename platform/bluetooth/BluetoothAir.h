#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bluetooth/CBAdvertisement.h"
#include "platform/bluetooth/CBCentralManager.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

class NSTimer;

// The simulated radio around the device: whether Bluetooth is powered on, and
// the advertisements heard, which reach every central that scans for them.
// It is fed by tests, by the terminal's `advertise` command (one sighting) and
// by "bluetooth.plist" in the device folder (the power switch and advertisers
// that repeat on the clock, see BluetoothAirFile). Thread-safe; one shared
// instance.
class BluetoothAir : public std::enable_shared_from_this<BluetoothAir> {
public:
    static std::shared_ptr<BluetoothAir> shared();
    // Lets go of the shared instance (its advertisers stop); for tests.
    static void resetShared();

    // One advertiser of the plist: heard every `interval` seconds on the clock.
    struct Advertiser {
        std::string name;
        Bytes manufacturerData;
        int rssi = -60;
        double interval = 1.0;
        std::vector<std::string> serviceUUIDs;
    };

    bool isPoweredOn() const;
    // Tells every central the new state (powered on or off).
    void setPoweredOn(bool on);

    // One sighting: a peripheral named `name` (also its local name) with that
    // manufacturer data and signal. An advertisement that names no service is
    // heard by every scan, whatever its filter (the terminal's sightings);
    // otherwise only by scans for one of its services. Nothing is heard while
    // powered off.
    void advertise(const std::string& name, const Bytes& manufacturerData, int rssi,
                   const std::vector<std::string>& serviceUUIDs = {});
    // The full form: a local name apart from the peripheral's name (empty when
    // the packet carries none).
    void advertise(const CBPeripheral& peripheral, const CBAdvertisement& advertisement, int rssi);

    // Runs `done` once every central has handed on what it heard so far (on
    // the centrals' queues; `done` may run on any thread).
    void afterPendingDeliveries(std::function<void()> done);

    // Starts an advertiser repeating on the main run loop's clock; they run
    // until stopAdvertisers or the air is let go. The air must be held by a
    // shared pointer.
    void startAdvertiser(const Advertiser& advertiser);
    void stopAdvertisers();

    // Reads "bluetooth.plist" of the device folder when present: its power
    // switch and advertisers replace the current ones. A damaged file is
    // reported and changes nothing.
    bool loadDeviceSettings(Error* error = nullptr);
    static std::filesystem::path deviceSettingsPath();

    // The identifier the air gives a peripheral of that name and data (a UUID
    // text, the same for the same peripheral).
    static std::string peripheralIdentifier(const std::string& name, const Bytes& manufacturerData);

    // Called by a central when it is made.
    void addCentral(const std::shared_ptr<CBCentralManager>& central);

    BluetoothAir() = default;
    ~BluetoothAir();
    BluetoothAir(const BluetoothAir&) = delete;
    BluetoothAir& operator=(const BluetoothAir&) = delete;

private:
    std::vector<std::shared_ptr<CBCentralManager>> liveCentrals();

    mutable Mutex mutex_;
    bool poweredOn_ KESTRIN_GUARDED_BY(mutex_) = true;
    std::vector<std::weak_ptr<CBCentralManager>> centrals_ KESTRIN_GUARDED_BY(mutex_);
    std::vector<std::shared_ptr<NSTimer>> advertisers_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace platform
