/*
 * Turns what the simulated air sends, from any thread, into delegate calls on one queue. make
 * registers the central with the air, and a scan can start only once airStateChanged has brought
 * PoweredOn. From then on airHeard checks each sighting against the scan's options under mutex_
 * and queues those that pass. Queued blocks hold the central and the delegate weakly, so an event
 * is dropped when either is gone by the time it runs.
 */
#include "platform/bluetooth/CBCentralManager.h"

#include <algorithm>
#include <cctype>

#include "platform/bluetooth/BluetoothAir.h"
#include "platform/foundation/MutexLock.h"

namespace platform {

namespace {

// Takes each character as unsigned char because std::toupper is undefined for the negative values
// a plain char can hold.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

}  // namespace

std::shared_ptr<CBCentralManager> CBCentralManager::make(std::weak_ptr<CBCentralManagerDelegate> delegate,
                                                         std::shared_ptr<DispatchQueue> queue) {
    auto central = std::make_shared<CBCentralManager>(Key{}, std::move(delegate),
                                                      queue ? std::move(queue) : DispatchQueue::main());
    // Must follow make_shared: weak_from_this yields an empty pointer until a shared_ptr owns the
    // central.
    BluetoothAir::shared()->addCentral(central);
    return central;
}

CBCentralManager::CBCentralManager(Key, std::weak_ptr<CBCentralManagerDelegate> delegate,
                                   std::shared_ptr<DispatchQueue> queue)
    : delegate_(std::move(delegate)), queue_(std::move(queue)) {}

CBManagerState CBCentralManager::state() const {
    MutexLock lock(mutex_);
    return state_;
}

bool CBCentralManager::isScanning() const {
    MutexLock lock(mutex_);
    return scanning_;
}

void CBCentralManager::scanForPeripheralsWithServices(std::vector<std::string> serviceUUIDs, bool allowDuplicates) {
    MutexLock lock(mutex_);
    if (state_ != CBManagerState::PoweredOn) return;
    for (auto& service : serviceUUIDs) service = upper(service);
    services_ = std::move(serviceUUIDs);
    allowDuplicates_ = allowDuplicates;
    scanning_ = true;
    reported_.clear();
}

// Sightings queued before this call still reach the delegate, since their blocks do not look at
// scanning_ again.
void CBCentralManager::stopScan() {
    MutexLock lock(mutex_);
    scanning_ = false;
    reported_.clear();
}

void CBCentralManager::airStateChanged(CBManagerState state) {
    {
        MutexLock lock(mutex_);
        state_ = state;
        // A radio switched off ends the scan, as the platform's does.
        if (state != CBManagerState::PoweredOn) {
            scanning_ = false;
            reported_.clear();
        }
    }
    queue_->async([weak = weak_from_this(), delegate = delegate_] {
        auto central = weak.lock();
        auto receiver = delegate.lock();
        if (central && receiver) receiver->centralManagerDidUpdateState(*central);
    });
}

bool CBCentralManager::hears(const CBAdvertisement& advertisement) const {
    // An advertisement that lists no services passes every filter.
    if (services_.empty() || advertisement.serviceUUIDs.empty()) return true;
    for (const auto& service : advertisement.serviceUUIDs) {
        if (std::find(services_.begin(), services_.end(), upper(service)) != services_.end()) return true;
    }
    return false;
}

void CBCentralManager::airHeard(const CBPeripheral& peripheral, const CBAdvertisement& advertisement, int rssi) {
    {
        MutexLock lock(mutex_);
        if (!scanning_ || state_ != CBManagerState::PoweredOn || !hears(advertisement)) return;
        // Comes after the filter, so an unheard sighting does not use up the peripheral's one
        // report. Of three sightings in one scan, insert succeeds for the first and the other two
        // stop here.
        if (!allowDuplicates_ && !reported_.insert(peripheral.identifier).second) return;
    }
    queue_->async([weak = weak_from_this(), delegate = delegate_, peripheral, advertisement, rssi] {
        auto central = weak.lock();
        auto receiver = delegate.lock();
        if (central && receiver) receiver->centralManagerDidDiscoverPeripheral(*central, peripheral, advertisement, rssi);
    });
}

}  // namespace platform
