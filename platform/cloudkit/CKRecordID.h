#pragma once

#include <compare>
#include <string>

#include "platform/cloudkit/CKRecordZoneID.h"

namespace platform {

// The identity of a record: its name, unique within its zone.
class CKRecordID {
public:
    CKRecordID() = default;
    CKRecordID(std::string recordName, CKRecordZoneID zoneID)
        : recordName_(std::move(recordName)), zoneID_(std::move(zoneID)) {}

    const std::string& recordName() const { return recordName_; }
    const CKRecordZoneID& zoneID() const { return zoneID_; }

    // A fresh unique record name (a UUID in upper case), as the platform
    // makes for a new record.
    static std::string makeRecordName();

    auto operator<=>(const CKRecordID&) const = default;

private:
    std::string recordName_;
    CKRecordZoneID zoneID_;
};

}  // namespace platform
