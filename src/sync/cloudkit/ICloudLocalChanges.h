#pragma once

#include <memory>
#include <optional>
#include <string>

#include "sync/icloud-dropbox/ICloudSyncEngine.h"

namespace platform {
class NSManagedObject;
}

namespace kestrin {

class ContextObject;

// What the iCloud Drive engine pushes of a committed category, item or
// device key record: the object's sync object, where its files are in the
// store (category folder, item folder, key record file), whether it is being
// deleted, and the copy of its files into the container. Main thread.
class ICloudLocalChanges {
public:
    // Nothing for an object of another entity or without an identity.
    static std::optional<ICloudSyncEngine::LocalChange> localChange(const std::shared_ptr<ContextObject>& store,
                                                                   const std::shared_ptr<platform::NSManagedObject>& object,
                                                                   const std::string& deviceID);
};

}  // namespace kestrin
