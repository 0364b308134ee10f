#include "sync/cloudkit/SyncUploadGate.h"

namespace kestrin {

SyncUploadGate::Decision SyncUploadGate::decide(SyncActionType action, int64_t dirty, int64_t progress) {
    if (progress == 0) {
        switch (action) {
            case SyncActionType::Deletion:
                return {Verdict::Admitted, 0, 0};
            case SyncActionType::Update:
                if (dirty == 0 || dirty == 1) return {Verdict::Admitted, 0, 0};
                return {Verdict::Refused, 0, kUpdateWhileOtherOwed};
            case SyncActionType::Creation:
                if (dirty == 0 || dirty == 2) return {Verdict::Admitted, 0, 0};
                return {Verdict::Refused, 0, kCreationWhileOtherOwed};
        }
    }
    switch (action) {
        case SyncActionType::Deletion:
            return {Verdict::Deferred, 3, 0};
        case SyncActionType::Update:
            if (progress == 3) return {Verdict::Refused, 0, kUpdateWhileDeletionUnderWay};
            return {Verdict::Deferred, 1, 0};
        case SyncActionType::Creation:
            break;
    }
    return {Verdict::Refused, 0, kCreationWhileCallUnderWay};
}

}  // namespace kestrin
