/*
 * Deletes the store's categories one by one through their controllers, skipping smart views, and
 * goes on after a failure.
 */
#include "sync/cloudkit/SyncContextReset.h"

#include "items/CategoryInteractionController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "store/ContextObject.h"

namespace kestrin {

bool SyncContextReset::deleteAllCategories(ContextObject& store) {
    platform::assertMainQueue();
    bool allDeleted = true;
    for (const auto& category : store.catICs()) {
        auto controller = CategoryInteractionController::CategoryInteractionControllerWithCat(category);
        if (!controller || controller->isSmartView()) continue;
        // The deletion stands left of the && so that it still runs once allDeleted is false.
        allDeleted = controller->deleteCatWithDBCommitAndNotifyRemoteSynchSystem(true, true) && allDeleted;
    }
    return allDeleted;
}

}  // namespace kestrin
