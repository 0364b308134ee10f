#pragma once

#include <optional>
#include <vector>

#include "platform/bluetooth/BluetoothAir.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

namespace platform {

// The contents of "bluetooth.plist": a dictionary with "poweredOn" (boolean,
// on when missing) and "advertisers", a list of dictionaries with "name"
// (text), "manufacturerData" (hexadecimal text), "rssi" (integer dBm, -127 to
// 20), "interval" (seconds, 0.1 to 3600) and optional "services" (texts).
// The file is outside input: it is read only up to kMaxFileBytes and
// kMaxAdvertisers, and any wrong entry refuses the whole file with an error.
struct BluetoothAirFile {
    static constexpr size_t kMaxFileBytes = 256 * 1024;
    static constexpr size_t kMaxAdvertisers = 64;
    static constexpr size_t kMaxDataBytes = 64;

    bool poweredOn = true;
    std::vector<BluetoothAir::Advertiser> advertisers;

    // Parses the bytes of a property list; nothing and `error` when refused.
    static std::optional<BluetoothAirFile> parse(const Bytes& bytes, Error* error = nullptr);
};

}  // namespace platform
