#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace platform {

// The identifier of this simulated device for the cloud record service (its
// subscriptions and its push inbox): a UUID made once and kept owner-only in
// the device's Library. A damaged file is kept aside and a new identifier made.
class CKDeviceIdentity {
public:
    static std::optional<std::string> current(Error* error = nullptr);
    // Whether `text` has the form of the identifiers made here (so it can
    // name a folder).
    static bool isIdentifier(const std::string& text);
};

}  // namespace platform
