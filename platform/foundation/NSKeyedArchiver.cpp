/*
 * Serialises a value by passing it whole to PropertyList, always in the binary format.
 */
#include "platform/foundation/NSKeyedArchiver.h"

#include "platform/foundation/PropertyList.h"

namespace platform {

Bytes NSKeyedArchiver::archivedDataWithRootObject(const Value& value) {
    return PropertyList::write(value, PropertyList::Format::Binary);
}

}  // namespace platform
