#pragma once

#include <optional>

#include "platform/foundation/Error.h"

namespace kestrin {

// How the engine treats a failure of the record service, by its code alone
// (whatever the domain).
enum class CloudKitErrorClass {
    Recoverable = 0,
    Critical = 1,
    FullSyncNeeded = 2,
    Conflict = 3,
};

// Sorts the record service's failures. Pure functions; any thread.
class CloudKitErrorClassifier {
public:
    static CloudKitErrorClass classOfCode(long code);
    // Failures that the same request would meet again however often it is
    // sent (invalid arguments, request refused, asset file missing, record
    // over the size limit): the row is parked instead of retried.
    static bool isPermanentFailure(const std::optional<platform::Error>& error);
};

}  // namespace kestrin
