#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sync/cloudkit/SyncStatusItem.h"

namespace platform {
class CKRecord;
}  // namespace platform

namespace kestrin {

class SyncEngineSyncStatus;

// What the records of a fetched page find in the store, asked once for the
// whole page instead of once per record: each record's state, and which
// identities have no local object yet. An answer serves the first record
// that asks for it; a record name or an identity met again in the page (the
// page's own changes may have made it since) is asked afresh, as is anything
// when the page's lookup failed. Main thread only.
class SyncPageLookups {
public:
    // Looks the page's records up.
    void start(const SyncEngineSyncStatus& states, const std::vector<std::shared_ptr<platform::CKRecord>>& records);
    // The record's state, from the page's lookup or asked now.
    std::optional<SyncStatusItem> itemForRecord(const SyncEngineSyncStatus& states, const platform::CKRecord& record);
    // Whether the page's lookup found no object of the record's identity.
    bool identityKnownAbsent(const platform::CKRecord& record);
    // A record deleted in the page: a change of that name is asked afresh.
    void recordDeleted(const std::string& recordName);
    void clear();

private:
    std::map<std::string, std::optional<SyncStatusItem>> items_;
    // Per record type, the identities without a local object.
    std::map<std::string, std::set<std::string>> absent_;
};

}  // namespace kestrin
