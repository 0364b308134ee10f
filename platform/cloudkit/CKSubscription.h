#pragma once

#include <string>

#include "platform/cloudkit/CKNotificationInfo.h"
#include "platform/cloudkit/CKRecordZoneID.h"

namespace platform {

// A zone subscription: every change saved in the zone by another device is
// pushed to the device that saved the subscription.
class CKSubscription {
public:
    CKSubscription(CKRecordZoneID zoneID, std::string subscriptionID)
        : zoneID_(std::move(zoneID)), subscriptionID_(std::move(subscriptionID)) {}

    const CKRecordZoneID& zoneID() const { return zoneID_; }
    const std::string& subscriptionID() const { return subscriptionID_; }
    const CKNotificationInfo& notificationInfo() const { return notificationInfo_; }
    void setNotificationInfo(CKNotificationInfo info) { notificationInfo_ = std::move(info); }

    bool operator==(const CKSubscription&) const = default;

private:
    CKRecordZoneID zoneID_;
    std::string subscriptionID_;
    CKNotificationInfo notificationInfo_;
};

}  // namespace platform
