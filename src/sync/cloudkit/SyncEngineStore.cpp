/*
 * Reaches the store through a weak reference that is locked anew whenever it is needed, and
 * funnels both commitCache and the end of a gathering into saveNow.
 */
#include "sync/cloudkit/SyncEngineStore.h"

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject.h"
#include "sync/cloudkit/SyncManagedObject.h"

namespace kestrin {

std::optional<SyncEngineSyncStatus> SyncEngineStore::states() const {
    auto store = store_.lock();
    if (!store || !store->moc()) return std::nullopt;
    // The scope holds the store strongly, so the store lives at least as long as the returned
    // states.
    return SyncEngineSyncStatus(SyncManagedObjectFactory(SyncRecordScope{std::move(store), deviceID_}));
}

bool SyncEngineStore::isContextFirstSync() const {
    auto store = store_.lock();
    return store && store->isContextFirstSync();
}

bool SyncEngineStore::commitCache(const char* operation) const {
    // The count grows only while gathering: calls 1 to 399 answer true without writing, and the
    // 400th falls through to the real save.
    if (gathering_->active && ++gathering_->owed < kGatheredSaves) return true;
    return saveNow(operation);
}

void SyncEngineStore::setGatheringSaves(bool gathering) const {
    gathering_->active = gathering;
    if (!gathering && gathering_->owed > 0) saveNow("gatheredSaves");
}

bool SyncEngineStore::saveNow(const char* operation) const {
    // Reset before the save is tried, so a failed save is no longer owed and counting restarts
    // from zero.
    gathering_->owed = 0;
    auto store = store_.lock();
    if (!store || !store->moc()) return false;
    platform::Error error;
    if (store->moc()->save(&error)) return true;
    DDLogError("DB Error in {}: {}", operation, error.localizedDescription());
    return false;
}

platform::Error SyncEngineStore::noStoreError() {
    return platform::Error::withDescription(kSyncEngineErrorDomain, kNoStoreErrorCode,
                                            "The store has no synchronisation engine.");
}

}  // namespace kestrin
