/*
 * Maps the number of a record service failure to a treatment class and, separately, to a yes or no
 * on parking its row; both are plain switches without state.
 */
#include "sync/cloudkit/CloudKitErrorClassifier.h"

namespace kestrin {

CloudKitErrorClass CloudKitErrorClassifier::classOfCode(long code) {
    switch (code) {
        case 3: case 4: case 6: case 7: case 20: case 22: case 23: case 25: case 27:
            return CloudKitErrorClass::Recoverable;
        case 21:
            return CloudKitErrorClass::FullSyncNeeded;
        case 14: case 17: case 19:
            return CloudKitErrorClass::Conflict;
        default:
            return CloudKitErrorClass::Critical;
    }
}

bool CloudKitErrorClassifier::isPermanentFailure(const std::optional<platform::Error>& error) {
    if (!error) return false;
    switch (error->code) {
        // 27 stands in both switches: classOfCode gives Recoverable for it, this gives true.
        case 12: case 15: case 16: case 27:
            return true;
        default:
            return false;
    }
}

}  // namespace kestrin
