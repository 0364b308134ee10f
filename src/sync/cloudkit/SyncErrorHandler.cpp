/*
 * Turns the class of a failure's code into at most one side effect: a report, a log line or a
 * reset of the cloud manager.
 */
#include "sync/cloudkit/SyncErrorHandler.h"

#include "platform/log/DDLog.h"
#include "sync/cloudkit/AAPLCloudManager.h"
#include "sync/cloudkit/CloudKitErrorClassifier.h"

namespace kestrin {

void SyncErrorHandler::handleError(const platform::Error& error) const {
    switch (CloudKitErrorClassifier::classOfCode(error.code)) {
        case CloudKitErrorClass::Recoverable:
            // Other recoverable codes pass through without effect; the report callback may be
            // empty and is tested first.
            if (error.code == 25 && space_.accountIsFull) space_.accountIsFull();
            if (error.code == 27) DDLogWarn("File is too big to be submitted to Cloud Kit.");
            break;
        case CloudKitErrorClass::Critical:
            DDLogError("Cloud Kit Critical error: {} {}: {}", error.domain, error.code, error.localizedDescription());
            break;
        case CloudKitErrorClass::FullSyncNeeded:
            if (cloudManager_) cloudManager_->reset();
            break;
        case CloudKitErrorClass::Conflict:
            break;
    }
}

}  // namespace kestrin
