/*
 * Decides from its three arguments alone: with no call under way the owed change counts, otherwise
 * the call under way does.
 */
#include "sync/cloudkit/SyncUploadGate.h"

namespace kestrin {

SyncUploadGate::Decision SyncUploadGate::decide(SyncActionType action, int64_t dirty, int64_t progress) {
    constexpr int64_t nothing = SyncDirtyValue::kNothingOwed;
    if (progress == SyncProgressValue::kNothingUnderWay) {
        switch (action) {
            case SyncActionType::Deletion:
                return {Verdict::Admitted, nothing, 0};
            case SyncActionType::Update:
                // An owed creation or deletion bars an update: dirty 2 with progress 0 answers
                // code 4.
                if (dirty == SyncDirtyValue::kNothingOwed || dirty == SyncDirtyValue::kUpdateOwed)
                    return {Verdict::Admitted, nothing, 0};
                return {Verdict::Refused, nothing, kUpdateWhileOtherOwed};
            case SyncActionType::Creation:
                if (dirty == SyncDirtyValue::kNothingOwed || dirty == SyncDirtyValue::kCreationOwed)
                    return {Verdict::Admitted, nothing, 0};
                return {Verdict::Refused, nothing, kCreationWhileOtherOwed};
        }
    }
    switch (action) {
        case SyncActionType::Deletion:
            return {Verdict::Deferred, SyncDirtyValue::kDeletionOwed, 0};
        case SyncActionType::Update:
            if (progress == SyncProgressValue::kDeletionUnderWay)
                return {Verdict::Refused, nothing, kUpdateWhileDeletionUnderWay};
            // The mark is a dirty value, not the action's number: a deferred update marks 1,
            // although Update itself is 2.
            return {Verdict::Deferred, SyncDirtyValue::kUpdateOwed, 0};
        case SyncActionType::Creation:
            break;
    }
    // A creation is never deferred; during a call of whatever kind it answers code 1.
    return {Verdict::Refused, nothing, kCreationWhileCallUnderWay};
}

}  // namespace kestrin
