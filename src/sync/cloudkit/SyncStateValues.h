#pragma once

#include <cstdint>

namespace kestrin {

// The two small state values of a record state, by the numbers the record
// state's texts stand for. The numberings differ: 1 is an update when owed,
// a creation when under way.

// What a record still owes the server (stored as "dirtyUpdate",
// "dirtyCreation", "dirtyDeletion", or no text for nothing).
struct SyncDirtyValue {
    enum : int64_t {
        kNothingOwed = 0,
        kUpdateOwed = 1,
        kCreationOwed = 2,
        kDeletionOwed = 3,
    };
};

// The call under way for a record (stored as "inProgressCreation",
// "inProgressUpdate", "inProgressDeletion", or no text for none).
struct SyncProgressValue {
    enum : int64_t {
        kNothingUnderWay = 0,
        kCreationUnderWay = 1,
        kUpdateUnderWay = 2,
        kDeletionUnderWay = 3,
    };
};

}  // namespace kestrin
