#pragma once

#include <string>

#include "platform/cloudkit/CKRecordID.h"
#include "platform/foundation/Error.h"

namespace platform {

// A changed record of a change fetch whose stored fields cannot be read
// (damaged, of a form the service does not know, over its bounds): handed
// over in its place with why, so that the fetch goes on past it.
struct CKUnreadableRecord {
    CKRecordID recordID;
    std::string recordType;
    std::string recordChangeTag;
    Error error;
};

}  // namespace platform
