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
// While the engine's calls are under way its saves are gathered: a save then
// only notes that one is owed, and the owed save is made when the gathering
// ends or after kGatheredSaves of them. What is left unsaved meanwhile is
// only progress that the engine makes again after a crash (a row still owed
// is sent again, a creation adopts the record already made). Copies share
// the gathering. Main thread.
class SyncEngineStore {
public:
    // Engine error code of an operation asked of a store that is gone.
    static constexpr long kNoStoreErrorCode = 30;
    // Saves gathered at most before one is made.
    static constexpr int kGatheredSaves = 400;

    SyncEngineStore(std::weak_ptr<ContextObject> store, std::string deviceID)
        : store_(std::move(store)), deviceID_(std::move(deviceID)) {}

    std::shared_ptr<ContextObject> store() const { return store_.lock(); }
    const std::string& deviceID() const { return deviceID_; }
    // The record states over the store; nothing once the store is gone.
    std::optional<SyncEngineSyncStatus> states() const;
    bool isContextFirstSync() const;
    // Saves the store's context, or, while saves are gathered, notes that a
    // save is owed; a failure is logged "DB Error in <operation>: ...".
    bool commitCache(const char* operation) const;
    // Saves the store's context now, gathering or not: for what must be on
    // disk before the next step.
    bool saveNow(const char* operation) const;
    // Starts gathering saves, or ends it with the save owed, if any.
    void setGatheringSaves(bool gathering) const;

    static platform::Error noStoreError();

private:
    struct Gathering {
        bool active = false;
        int owed = 0;
    };

    std::weak_ptr<ContextObject> store_;
    std::string deviceID_;
    std::shared_ptr<Gathering> gathering_ = std::make_shared<Gathering>();
};

}  // namespace kestrin
