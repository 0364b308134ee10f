#pragma once

#include <memory>
#include <string>

#include "sync/cloudkit/SyncManagedObject.h"

namespace kestrin {

class ContextKey;

// The sync object of a per-device key record ("ContextKey" records): fields
// map onto the record's attributes; applying a record rewrites the record's
// file, and deleting removes it.
//
// A key record carries what another device needs to recover that device's
// data key, so one that names this device is never taken from the server
// unless it is exactly this device's own: anything else would let a record
// written elsewhere stand for this device. Iteration counts are bounded
// before any key is derived with them.
class SyncManagedObjectContextKey : public SyncManagedObject {
public:
    static constexpr const char* kClassName = "ContextKey";
    static constexpr const char* kObjectIDKey = "device_UUID";

    SyncManagedObjectContextKey(std::shared_ptr<platform::NSManagedObject> contextKey, SyncRecordScope scope);

    // The sync object of a key record; null for another object.
    static std::shared_ptr<SyncManagedObjectContextKey> syncManagedObjectWithManagedObject(
        const std::shared_ptr<platform::NSManagedObject>& object, SyncRecordScope scope);
    // A new key record of the scope's store made from the record; null (and
    // nothing inserted) when the record is refused or names this device.
    static std::shared_ptr<SyncManagedObjectContextKey> syncManagedObjectWithClassName(const std::string& className,
                                                                                       const platform::CKRecord& record,
                                                                                       SyncRecordScope scope,
                                                                                       SyncRecordResult* result = nullptr);

    // Refused for an iteration count out of bounds; OwnDeviceKeyKept, and
    // nothing applied, for a record of this device that differs from this
    // device's own record (the same record changes nothing).
    SyncRecordResult updateWithRecord(const platform::CKRecord& record) override;
    void deleteConvenientAssociatedObject() override;
    // Copies the key record file, when it exists, into the container.
    std::vector<std::filesystem::path> updateRemoteFileSystem(
        const std::optional<std::filesystem::path>& containerRoot) override;

    // Whether every attribute the record carries (and every one it lacks)
    // equals this object's.
    bool recordEqualsObject(const platform::CKRecord& record) const;
};

}  // namespace kestrin
