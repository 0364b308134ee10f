#pragma once

#include "platform/bluetooth/CBAdvertisement.h"

namespace platform {

class CBCentralManager;

// Receives a central's events, always on the queue the central was made with.
class CBCentralManagerDelegate {
public:
    virtual ~CBCentralManagerDelegate() = default;
    // The central's power state changed (also once, soon after the central is made).
    virtual void centralManagerDidUpdateState(CBCentralManager& central) = 0;
    // A scan heard `peripheral`; `rssi` is the signal strength in dBm.
    virtual void centralManagerDidDiscoverPeripheral(CBCentralManager& /*central*/, const CBPeripheral& /*peripheral*/,
                                                     const CBAdvertisement& /*advertisement*/, int /*rssi*/) {}
};

}  // namespace platform
