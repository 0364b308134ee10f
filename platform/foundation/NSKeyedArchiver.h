#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"

namespace platform {

// Archives a value (a change token's bytes, a dictionary or an array of
// values) for storage in a file or a record field: the binary property list
// of the value itself. NSKeyedUnarchiver reads it back.
class NSKeyedArchiver {
public:
    // The archive of a value; a null value archives as an empty dictionary.
    static Bytes archivedDataWithRootObject(const Value& value);
};

}  // namespace platform
