/*
 * Checks the length of an archive, then has PropertyList parse it under depth and type limits.
 */
#include "platform/foundation/NSKeyedUnarchiver.h"

#include "platform/foundation/PropertyList.h"

namespace platform {

std::optional<Value> NSKeyedUnarchiver::unarchiveObjectWithData(const Bytes& data, Error* error) {
    // Exactly 16 MiB still passes; one byte more is refused before any parsing.
    if (data.size() > kMaxArchiveBytes) {
        fail(error, Error::withDescription(NSCocoaErrorDomain, PropertyList::kReadCorruptError,
                                           "The archive is too large to be read."));
        return std::nullopt;
    }
    PropertyList::ReadLimits limits;
    limits.maxDepth = kMaxDepth;
    limits.plainTypesOnly = true;
    return PropertyList::read(data, limits, error);
}

}  // namespace platform
