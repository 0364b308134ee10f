#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "sync/cloudkit/SyncStateValues.h"

namespace platform {
class CKRecord;
}

namespace kestrin {
class SyncRecordStatus;
}

// The two small state values of a record state and the record information it
// takes. The dirty value is what is still owed to the server, the progress
// value the call under way; both are stored as texts, and the two numberings
// differ (1 is an update when owed, a creation when under way). Main thread,
// like the store's context.
namespace kestrin::Utils {

// The texts of the SyncDirtyValue numbers 1 to 3.
inline constexpr const char* kDirtyUpdate = "dirtyUpdate";
inline constexpr const char* kDirtyCreation = "dirtyCreation";
inline constexpr const char* kDirtyDeletion = "dirtyDeletion";
// The texts of the SyncProgressValue numbers 1 to 3.
inline constexpr const char* kInProgressCreation = "inProgressCreation";
inline constexpr const char* kInProgressUpdate = "inProgressUpdate";
inline constexpr const char* kInProgressDeletion = "inProgressDeletion";

// The SyncDirtyValue of the stored text; an absent or unknown text reads as
// nothing owed.
int64_t syncDirtyValue(const SyncRecordStatus& status);
// Stores the text of a SyncDirtyValue, clears it for nothing owed, ignores
// any other number.
void setDirtyValue(SyncRecordStatus& status, int64_t value);
// The same for the SyncProgressValue.
int64_t syncInProgressValue(const SyncRecordStatus& status);
void setSyncInProgressValue(SyncRecordStatus& status, int64_t value);
bool isSyncInProgress(const SyncRecordStatus& status);

// Takes the record's name, change tag, server dates and type; the local
// modification date becomes now.
void updateValuesFromRecord(SyncRecordStatus& status, const platform::CKRecord& record);
// The record's value for a state attribute: the record's own property named
// without "ck_" for a bookkeeping attribute, else the field of that name.
std::optional<platform::Value> valueInRecord(const SyncRecordStatus& status, const platform::CKRecord& record,
                                             const std::string& attributeName);

}  // namespace kestrin::Utils
