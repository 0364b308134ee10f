#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "sync/cloudkit/SyncEngineSyncStatus.h"

namespace kestrin {

class ContextObject;

// What the engine needs of its store, which it does not keep alive: the
// context its record states and objects live in, whether the store is in its
// first synchronisation, and the save. Every operation answers as for a
// store without engine (nothing, NO, noStoreError) once the store is gone.
// Main thread.
class SyncEngineStore {
public:
    // Engine error code of an operation asked of a store that is gone.
    static constexpr long kNoStoreErrorCode = 30;

    SyncEngineStore(std::weak_ptr<ContextObject> store, std::string deviceID)
        : store_(std::move(store)), deviceID_(std::move(deviceID)) {}

    std::shared_ptr<ContextObject> store() const { return store_.lock(); }
    const std::string& deviceID() const { return deviceID_; }
    // The record states over the store; nothing once the store is gone.
    std::optional<SyncEngineSyncStatus> states() const;
    bool isContextFirstSync() const;
    // Saves the store's context; a failure is logged "DB Error in <operation>: ...".
    bool commitCache(const char* operation) const;

    static platform::Error noStoreError();

private:
    std::weak_ptr<ContextObject> store_;
    std::string deviceID_;
};

}  // namespace kestrin
