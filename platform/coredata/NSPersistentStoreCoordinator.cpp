/*
 * Ties a validated model to a single SQLite store and hands out primary keys. The constructor
 * sizes lastKeys_ to one counter per entity, addPersistentStoreWithType raises the counters to
 * what the file already holds, and allocatePrimaryKey increments them under keysMutex_.
 */
#include "platform/coredata/NSPersistentStoreCoordinator.h"

#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/SQLiteStore.h"
#include "platform/foundation/MutexLock.h"

namespace platform {

NSPersistentStoreCoordinator::NSPersistentStoreCoordinator(std::shared_ptr<NSManagedObjectModel> model)
    : model_(std::move(model)) {
    if (model_ && model_->validate()) lastKeys_.assign(model_->entities().size(), 0);
}

// Defined here because the header only forward-declares SQLiteStore, and unique_ptr needs the
// complete type to delete it.
NSPersistentStoreCoordinator::~NSPersistentStoreCoordinator() = default;

bool NSPersistentStoreCoordinator::addPersistentStoreWithType(const std::string& storeType,
                                                              const std::string& /*configuration*/,
                                                              const std::filesystem::path& url, const Value& options,
                                                              Error* error) {
    if (storeType != NSSQLiteStoreType)
        return fail(error, coreDataError(NSPersistentStoreInvalidTypeError, "Unknown store type " + storeType));
    if (!model_) return fail(error, coreDataError(NSCoreDataError, "No model"));
    // Repeats the stored validation result, this time passing on the error the constructor
    // dropped.
    if (!model_->validate(error)) return false;
    if (store_) return fail(error, coreDataError(NSPersistentStoreOpenError, "A store is already added"));
    auto store = SQLiteStore::open(url, model_, options, error);
    if (!store) return false;
    {
        MutexLock lock(keysMutex_);
        // Keys may have been handed out before the store was added, so the higher value wins: with
        // 3 handed out and 41 in the file, the next key is 42.
        for (size_t i = 0; i < lastKeys_.size(); ++i) lastKeys_[i] = std::max(lastKeys_[i], store->maxPrimaryKey(i));
    }
    store_ = std::move(store);
    return true;
}

std::filesystem::path NSPersistentStoreCoordinator::storePath() const {
    return store_ ? store_->path() : std::filesystem::path();
}

int64_t NSPersistentStoreCoordinator::allocatePrimaryKey(size_t entityIndex) {
    MutexLock lock(keysMutex_);
    // Increments first, so keys start at 1 and 0 stays free to mean a null identifier; at() throws
    // for an index without a counter.
    return ++lastKeys_.at(entityIndex);
}

}  // namespace platform
