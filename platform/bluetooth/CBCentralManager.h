#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/bluetooth/CBAdvertisement.h"
#include "platform/bluetooth/CBCentralManagerDelegate.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

enum class CBManagerState { Unknown = 0, Unsupported = 2, Unauthorized = 3, PoweredOff = 4, PoweredOn = 5 };

// A Bluetooth Low Energy central of the simulated radio (BluetoothAir). It
// hears the air's sightings while scanning and hands them, and its power
// state changes, to its delegate on its own serial queue. A scan filtered by
// services hears only advertisements naming one of them. Without duplicates a
// peripheral is reported once per scan (a new scan reports it again); with
// duplicates every advertisement is reported. Every operation is callable
// from any thread.
class CBCentralManager : public std::enable_shared_from_this<CBCentralManager> {
public:
    // A central delivering to `delegate` (held weakly) on `queue` (a serial
    // queue; the main queue when null). Its state starts Unknown and the air's
    // state is delivered soon after, on the queue.
    static std::shared_ptr<CBCentralManager> make(std::weak_ptr<CBCentralManagerDelegate> delegate,
                                                  std::shared_ptr<DispatchQueue> queue);

    CBManagerState state() const;
    // Starts (or restarts with new options) a scan; an empty list hears every
    // service. Ignored while the central is not powered on.
    void scanForPeripheralsWithServices(std::vector<std::string> serviceUUIDs, bool allowDuplicates);
    void stopScan();
    bool isScanning() const;

    // Runs `work` on the central's queue after the events queued so far.
    void afterPendingEvents(std::function<void()> work) { queue_->async(std::move(work)); }

    // Called by the air (any thread): a new power state, one advertisement.
    void airStateChanged(CBManagerState state);
    void airHeard(const CBPeripheral& peripheral, const CBAdvertisement& advertisement, int rssi);

    struct Key {
    private:
        friend class CBCentralManager;
        Key() = default;
    };
    CBCentralManager(Key, std::weak_ptr<CBCentralManagerDelegate> delegate, std::shared_ptr<DispatchQueue> queue);
    CBCentralManager(const CBCentralManager&) = delete;
    CBCentralManager& operator=(const CBCentralManager&) = delete;

private:
    bool hears(const CBAdvertisement& advertisement) const KESTRIN_REQUIRES(mutex_);

    const std::weak_ptr<CBCentralManagerDelegate> delegate_;
    const std::shared_ptr<DispatchQueue> queue_;
    mutable Mutex mutex_;
    CBManagerState state_ KESTRIN_GUARDED_BY(mutex_) = CBManagerState::Unknown;
    bool scanning_ KESTRIN_GUARDED_BY(mutex_) = false;
    bool allowDuplicates_ KESTRIN_GUARDED_BY(mutex_) = false;
    std::vector<std::string> services_ KESTRIN_GUARDED_BY(mutex_);
    std::set<std::string> reported_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace platform
