/*
 * Ties each of the engine's storage reports to a static call of the account-space manager, leaving
 * no slot empty.
 */
#include "sync/cloudkit/SyncSpaceReporter.h"

#include "sync/cloudkit/CloudKitAccountSpaceManager.h"

namespace kestrin {

SyncSpaceReporter SyncSpaceReporter::forApp() {
    return {[] { CloudKitAccountSpaceManager::accountIsFull(); },
            [] { CloudKitAccountSpaceManager::accountHasNowFreeSpace(); },
            [] { CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit(); }};
}

}  // namespace kestrin
