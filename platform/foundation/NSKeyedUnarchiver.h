#pragma once

#include <cstddef>
#include <optional>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform {

// Reads archives made by NSKeyedArchiver. Archives come from outside (files,
// records of other devices), so they are bounded before they are parsed and
// read with a whitelist of types: dictionary, array, text, number (a boolean
// included), date and data. Anything else is refused with an error, never
// skipped.
class NSKeyedUnarchiver {
public:
    // Archives longer than this are refused unread.
    static constexpr size_t kMaxArchiveBytes = 16 * 1024 * 1024;
    // Containers nested deeper than this are refused.
    static constexpr int kMaxDepth = 32;

    // The archived value; nullopt and an error (NSCocoaErrorDomain, the
    // property-list read error) for bytes that are no archive of an accepted value.
    static std::optional<Value> unarchiveObjectWithData(const Bytes& data, Error* error = nullptr);
};

}  // namespace platform
