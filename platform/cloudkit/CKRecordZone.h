#pragma once

#include "platform/cloudkit/CKRecordZoneID.h"

namespace platform {

// A custom zone of a database: the unit of change history and of deletion.
class CKRecordZone {
public:
    explicit CKRecordZone(CKRecordZoneID zoneID) : zoneID_(std::move(zoneID)) {}
    explicit CKRecordZone(std::string zoneName) : zoneID_(std::move(zoneName)) {}

    const CKRecordZoneID& zoneID() const { return zoneID_; }

    bool operator==(const CKRecordZone&) const = default;

private:
    CKRecordZoneID zoneID_;
};

}  // namespace platform
