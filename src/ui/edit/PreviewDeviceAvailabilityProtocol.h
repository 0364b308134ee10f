#pragma once

#include <cstdint>

namespace platform {
class UITableView;
}

namespace kestrin {

// Told of the new device-availability mask after every toggle of the picker.
class PreviewDeviceAvailabilityProtocol {
public:
    virtual ~PreviewDeviceAvailabilityProtocol() = default;
    virtual void tableViewDidSelectNewDeviceAvailability(platform::UITableView& tableView, int64_t availability) = 0;
};

}  // namespace kestrin
