#pragma once

#include <map>
#include <memory>
#include <string>

namespace kestrin {

class SyncManagedObject;
class SyncRecordStatus;

// A record state with the sync object of its local object ("itemStatus" and
// "itemSyncObject"); the object is null when the local object does not exist.
struct SyncStatusItem {
    std::shared_ptr<SyncRecordStatus> itemStatus;
    std::shared_ptr<SyncManagedObject> itemSyncObject;
};

// Record states keyed by record name or by local identity.
using SyncStatusItems = std::map<std::string, SyncStatusItem>;

}  // namespace kestrin
