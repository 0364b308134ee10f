#pragma once

#include <cstdint>

#include "sync/cloudkit/SyncStateValues.h"

namespace kestrin {

// The three calls a record can get; numbered as the progress values.
enum class SyncActionType : int64_t {
    Creation = SyncProgressValue::kCreationUnderWay,
    Update = SyncProgressValue::kUpdateUnderWay,
    Deletion = SyncProgressValue::kDeletionUnderWay,
};

// Decides whether a record call may start now, from the row's dirty value
// (SyncDirtyValue) and progress value (SyncProgressValue). A call refused
// while another is under way is not lost: the row is marked as owing it.
// Pure; any thread.
class SyncUploadGate {
public:
    enum class Verdict {
        // Start the call.
        Admitted,
        // Do not start it; mark the row as owing `markDirty` (a
        // SyncDirtyValue) and save.
        Deferred,
        // Do not start it; answer the error of `refusalCode`.
        Refused,
    };
    struct Decision {
        Verdict verdict = Verdict::Admitted;
        int64_t markDirty = 0;
        long refusalCode = 0;
    };

    // Engine error codes of the refusals.
    static constexpr long kCreationWhileCallUnderWay = 1;
    static constexpr long kUpdateWhileDeletionUnderWay = 2;
    static constexpr long kCreationWhileOtherOwed = 3;
    static constexpr long kUpdateWhileOtherOwed = 4;

    static Decision decide(SyncActionType action, int64_t dirty, int64_t progress);
};

}  // namespace kestrin
