/*
 * Plays the part of a radio: it keeps a power state, the centrals that listen and the timers of
 * repeating advertisers. A timer tick or a direct call goes through advertise, which drops the
 * sighting while powered off and otherwise hands it to each living central. mutex_ guards the
 * three fields, and centrals and timers are called after it is released. Centrals are held weakly,
 * so the air does not keep them alive.
 */
#include "platform/bluetooth/BluetoothAir.h"

#include <atomic>
#include <cstdio>

#include "platform/bluetooth/BluetoothAirFile.h"
#include "platform/bluetooth/BluetoothSingletons.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/Singleton.h"

namespace platform {

namespace {

Singleton<BluetoothAir>& sharedSlot() {
    // A reset stops the advertisers of the air it lets go.
    static Singleton<BluetoothAir> slot(&BluetoothSingletons::group(), nullptr, [] {
        if (auto old = sharedSlot().take()) old->stopAdvertisers();
    });
    return slot;
}

}  // namespace

std::shared_ptr<BluetoothAir> BluetoothAir::shared() { return sharedSlot().get(); }

void BluetoothAir::resetShared() {
    if (auto old = sharedSlot().take()) old->stopAdvertisers();
}

// The timers hold the air only weakly, so it can be destroyed while they are scheduled; they have
// to be invalidated here.
BluetoothAir::~BluetoothAir() { stopAdvertisers(); }

bool BluetoothAir::isPoweredOn() const {
    MutexLock lock(mutex_);
    return poweredOn_;
}

// Takes mutex_ itself, so call it without the lock. Dead entries are removed on the way, and the
// strong pointers returned keep the centrals alive while the caller talks to them unlocked.
std::vector<std::shared_ptr<CBCentralManager>> BluetoothAir::liveCentrals() {
    MutexLock lock(mutex_);
    std::vector<std::shared_ptr<CBCentralManager>> live;
    std::erase_if(centrals_, [&](const std::weak_ptr<CBCentralManager>& weak) {
        auto central = weak.lock();
        if (!central) return true;
        live.push_back(std::move(central));
        return false;
    });
    return live;
}

void BluetoothAir::setPoweredOn(bool on) {
    {
        MutexLock lock(mutex_);
        poweredOn_ = on;
    }
    // The state is stored before the centrals are listed: one added meanwhile is either in the
    // list or reads the new value in addCentral.
    const auto state = on ? CBManagerState::PoweredOn : CBManagerState::PoweredOff;
    for (const auto& central : liveCentrals()) central->airStateChanged(state);
}

void BluetoothAir::addCentral(const std::shared_ptr<CBCentralManager>& central) {
    bool on;
    {
        // Joining the list and reading the state under one lock leaves no gap in which a power
        // change could pass the new central by.
        MutexLock lock(mutex_);
        centrals_.push_back(central);
        on = poweredOn_;
    }
    central->airStateChanged(on ? CBManagerState::PoweredOn : CBManagerState::PoweredOff);
}

std::string BluetoothAir::peripheralIdentifier(const std::string& name, const Bytes& manufacturerData) {
    // FNV-1a over the name and the data: the same peripheral keeps its identifier.
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](uint8_t byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (unsigned char c : name) mix(c);
    // Separates name from data: name "AB" without data and name "A" with data "B" would otherwise
    // feed the hash the same bytes.
    mix(0);
    for (uint8_t b : manufacturerData) mix(b);
    char text[40];
    // Writes the hash in UUID form with fixed version digit 4 and variant digit 8, reusing bits
    // between groups. A hash of 123456789ABCDEF0 gives 12345678-9ABC-4EF0-8BCD-56789ABCDEF0. The
    // text has 36 characters, so it fits the buffer with its terminator.
    std::snprintf(text, sizeof text, "%08X-%04X-4%03X-8%03X-%012llX", static_cast<unsigned>(hash >> 32),
                  static_cast<unsigned>((hash >> 16) & 0xffff), static_cast<unsigned>(hash & 0xfff),
                  static_cast<unsigned>((hash >> 12) & 0xfff),
                  static_cast<unsigned long long>(hash & 0xffffffffffffull));
    return text;
}

void BluetoothAir::advertise(const std::string& name, const Bytes& manufacturerData, int rssi,
                             const std::vector<std::string>& serviceUUIDs) {
    advertise(CBPeripheral{name, peripheralIdentifier(name, manufacturerData)},
              CBAdvertisement{name, manufacturerData, serviceUUIDs}, rssi);
}

void BluetoothAir::advertise(const CBPeripheral& peripheral, const CBAdvertisement& advertisement, int rssi) {
    if (!isPoweredOn()) return;
    for (const auto& central : liveCentrals()) central->airHeard(peripheral, advertisement, rssi);
}

void BluetoothAir::afterPendingDeliveries(std::function<void()> done) {
    auto centrals = liveCentrals();
    // With nobody to wait for, the countdown below would never reach zero, so done runs at once on
    // the calling thread.
    if (centrals.empty()) {
        if (done) done();
        return;
    }
    // Counts down as centrals finish: with three it goes 2, 1, 0, and only the one that reaches 0
    // runs done. Centrals added later are not waited for.
    auto left = std::make_shared<std::atomic<size_t>>(centrals.size());
    auto finish = std::make_shared<std::function<void()>>(std::move(done));
    for (const auto& central : centrals) {
        central->afterPendingEvents([left, finish] {
            if (--*left == 0 && *finish) (*finish)();
        });
    }
}

void BluetoothAir::startAdvertiser(const Advertiser& advertiser) {
    // The air owns the timer, so a strong pointer in its block would form a cycle and keep both
    // alive.
    auto timer = NSTimer::scheduledTimerWithTimeInterval(
        advertiser.interval, true, [weak = weak_from_this(), advertiser](NSTimer&) {
            if (auto air = weak.lock()) {
                air->advertise(advertiser.name, advertiser.manufacturerData, advertiser.rssi, advertiser.serviceUUIDs);
            }
        });
    MutexLock lock(mutex_);
    advertisers_.push_back(std::move(timer));
}

void BluetoothAir::stopAdvertisers() {
    std::vector<std::shared_ptr<NSTimer>> timers;
    {
        MutexLock lock(mutex_);
        // Emptying the list under the lock lets invalidate run outside it, and makes a second call
        // harmless.
        timers.swap(advertisers_);
    }
    for (const auto& timer : timers) timer->invalidate();
}

std::filesystem::path BluetoothAir::deviceSettingsPath() { return DeviceFolder::home() / "bluetooth.plist"; }

bool BluetoothAir::loadDeviceSettings(Error* error) {
    const auto path = deviceSettingsPath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    const auto size = std::filesystem::file_size(path, ec);
    // The size is checked before the file is read into memory.
    if (ec || size > BluetoothAirFile::kMaxFileBytes) {
        return fail(error, Error::withDescription(NSCocoaErrorDomain, NSFileReadCorruptFileError,
                                                  "bluetooth.plist is unreadable or too large"));
    }
    auto bytes = NSFileManager::contentsAtPath(path, error);
    if (!bytes) return false;
    auto settings = BluetoothAirFile::parse(*bytes, error);
    if (!settings) return false;
    // Keep this below the returns for a damaged file, so that a failure leaves the present
    // settings alone. Old advertisers stop before the power changes, and new ones start even when
    // it is off; their ticks are dropped until it comes on.
    stopAdvertisers();
    setPoweredOn(settings->poweredOn);
    for (const auto& advertiser : settings->advertisers) startAdvertiser(advertiser);
    return true;
}

}  // namespace platform
