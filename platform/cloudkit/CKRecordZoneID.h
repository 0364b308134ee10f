#pragma once

#include <compare>
#include <string>

namespace platform {

// The name of a record zone in a database, with the owner of the zone (the
// signed-in user for zones of the private database).
class CKRecordZoneID {
public:
    static constexpr const char* kDefaultOwnerName = "__defaultOwner__";

    CKRecordZoneID() = default;
    explicit CKRecordZoneID(std::string zoneName, std::string ownerName = kDefaultOwnerName)
        : zoneName_(std::move(zoneName)), ownerName_(std::move(ownerName)) {}

    const std::string& zoneName() const { return zoneName_; }
    const std::string& ownerName() const { return ownerName_; }

    auto operator<=>(const CKRecordZoneID&) const = default;

private:
    std::string zoneName_;
    std::string ownerName_ = kDefaultOwnerName;
};

}  // namespace platform
