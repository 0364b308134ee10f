#pragma once

#include "platform/cloudkit/CKRecordID.h"

namespace platform {

// A field value that points at another record of the same zone.
class CKReference {
public:
    enum class Action { None = 0, DeleteSelf = 1 };

    CKReference(CKRecordID recordID, Action action) : recordID_(std::move(recordID)), action_(action) {}

    const CKRecordID& recordID() const { return recordID_; }
    Action referenceAction() const { return action_; }

    bool operator==(const CKReference&) const = default;

private:
    CKRecordID recordID_;
    Action action_ = Action::None;
};

}  // namespace platform
