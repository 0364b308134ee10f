#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"

namespace platform {

// What one advertisement packet carries: the local name (empty when the
// packet has none), the manufacturer-specific data and the advertised service
// identifiers (upper-case UUID texts).
struct CBAdvertisement {
    std::string localName;
    Bytes manufacturerData;
    std::vector<std::string> serviceUUIDs;
};

// The peripheral an advertisement came from: the name the platform reports
// and the identifier the platform gave it (a UUID text, stable per peripheral).
struct CBPeripheral {
    std::string name;
    std::string identifier;
};

}  // namespace platform
