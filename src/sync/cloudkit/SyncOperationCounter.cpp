/*
 * Turns overlapping starts and ends into one busy period: only the step from 0 to 1 and the step
 * back to 0 reach the busy handler, the status bar and the notification. Each start therefore
 * needs one matching end, and only an error passed with the last end is shown.
 */
#include "sync/cloudkit/SyncOperationCounter.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "sync/cloudkit/ActivityStatusManager.h"

namespace kestrin {

namespace {
// Stable addresses standing for the boolean numbers YES and NO.
const bool kYes = true;
const bool kNo = false;
}  // namespace

SyncOperationCounter::SyncOperationCounter(std::shared_ptr<ActivityStatusManager> statusBar, BusyHandler busy)
    : statusBar_(std::move(statusBar)), busy_(std::move(busy)) {}

const void* SyncOperationCounter::yesObject() { return &kYes; }
const void* SyncOperationCounter::noObject() { return &kNo; }

void SyncOperationCounter::startOperation() {
    DDLogInfo("START OPERATION >>");
    // Two overlapping calls take the count through 1, 2, 1, 0, and only the first and last of
    // these are announced.
    if (++operationInProgress_ != 1) return;
    if (busy_) busy_(true);
    if (statusBar_) statusBar_->startCloudKitDownload();
    post(true);
}

void SyncOperationCounter::endOperationWithError(const std::optional<platform::Error>& error) {
    DDLogInfo("END OPERATION <<");
    --operationInProgress_;
    // An end without a start goes from 0 to -1, is put back to 0 and leaves before anything is
    // announced.
    if (operationInProgress_ < 0) {
        operationInProgress_ = 0;
        return;
    }
    if (operationInProgress_ > 0) return;
    if (busy_) busy_(false);
    if (statusBar_) {
        if (error) {
            // Codes other than 25 and 4 leave the reason empty, and the failure is still reported.
            std::string reason;
            if (error->code == 25) reason = platform::NSLocalizedString(kNotEnoughStorageReason);
            if (error->code == 4) reason = platform::NSLocalizedString(kNoInternetReason);
            statusBar_->cloudKitSynchFailedWithReason(reason);
        } else {
            statusBar_->cloudKitDownloadFinished();
        }
    }
    post(false);
}

void SyncOperationCounter::post(bool syncing) {
    platform::Value userInfo;
    userInfo.set(kStatusKey, platform::Value(syncing));
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kSyncStatusChangedNotification, syncing ? yesObject() : noObject(), userInfo);
}

}  // namespace kestrin
