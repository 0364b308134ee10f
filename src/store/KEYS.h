#pragma once

#include "store/DeviceKeyRecord.h"

namespace kestrin {

// Per-device key record of the earlier store layout, read only by its upgrade;
// its values are those of every device key record. Values live in the store;
// this class only names them.
class KEYS : public DeviceKeyRecord {
public:
    static constexpr const char* kEntityName = "KEYS";
};

}  // namespace kestrin
