#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Bytes.h"

namespace kestrin {

// One sighting of an activity tracker: the name the radio reported, the
// manufacturer data of its advertisement (which identifies the tracker and is
// what pairing stores) and the signal strength in dBm (higher is stronger).
// An immutable value, safe to hand between threads.
class WithingsActivite {
public:
    static std::shared_ptr<const WithingsActivite> withingsActiviteWithName(std::string name, platform::Bytes identifier,
                                                                          int rssi);

    WithingsActivite(std::string name, platform::Bytes identifier, int rssi)
        : name_(std::move(name)), identifier_(std::move(identifier)), rssi_(rssi) {}

    const std::string& name() const { return name_; }
    const platform::Bytes& identifier() const { return identifier_; }
    int RSSI() const { return rssi_; }

private:
    const std::string name_;
    const platform::Bytes identifier_;
    const int rssi_;
};

}  // namespace kestrin
