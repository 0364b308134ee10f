#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/foundation/Value.h"

namespace platform {

class SQLiteStore;

inline constexpr const char* NSSQLiteStoreType = "SQLite";

// Store options (keys of the options dictionary).
// Both must be true for a store written by an older model to be brought to
// the current one (tables and columns added, rows kept).
inline constexpr const char* NSMigratePersistentStoresAutomaticallyOption =
    "NSMigratePersistentStoresAutomaticallyOption";
inline constexpr const char* NSInferMappingModelAutomaticallyOption = "NSInferMappingModelAutomaticallyOption";
// A dictionary of SQLite settings: "journal_mode" (DELETE, TRUNCATE, PERSIST,
// MEMORY, WAL or OFF; DELETE when not given) and "synchronous" (OFF, NORMAL,
// FULL or EXTRA).
inline constexpr const char* NSSQLitePragmasOption = "NSSQLitePragmasOption";
// true: open the file read-only; every save then fails.
inline constexpr const char* NSReadOnlyPersistentStoreOption = "NSReadOnlyPersistentStoreOption";
// true: open an existing database only. The file is never created; a missing
// file fails, and an empty, truncated or non-database file is refused with
// NSFileReadCorruptFileError and left exactly as it is.
inline constexpr const char* NSPersistentStoreExistingFileOnlyOption = "NSPersistentStoreExistingFileOnlyOption";
// Seconds to wait for another connection's lock (5 when not given).
inline constexpr const char* NSPersistentStoreTimeoutOption = "NSPersistentStoreTimeoutOption";

// Joins a model to one SQLite store file. Contexts read and write through
// it. Primary keys are handed out here, so every object inserted through any
// context of this coordinator gets a permanent identifier at once.
class NSPersistentStoreCoordinator {
public:
    // Validates the model (a model that fails validation opens no store).
    explicit NSPersistentStoreCoordinator(std::shared_ptr<NSManagedObjectModel> model);
    ~NSPersistentStoreCoordinator();
    NSPersistentStoreCoordinator(const NSPersistentStoreCoordinator&) = delete;
    NSPersistentStoreCoordinator& operator=(const NSPersistentStoreCoordinator&) = delete;

    const std::shared_ptr<NSManagedObjectModel>& managedObjectModel() const { return model_; }

    // Opens the SQLite file at `url` (created when missing) as the store of
    // this coordinator; `configuration` is not used. False and an error when
    // the type is not NSSQLiteStoreType, a store is already added, the model is
    // invalid, or the file cannot be opened or brought to the model. A
    // coordinator without a store fetches nothing and cannot save.
    bool addPersistentStoreWithType(const std::string& storeType, const std::string& configuration,
                                    const std::filesystem::path& url, const Value& options, Error* error = nullptr);

    bool hasPersistentStore() const { return store_ != nullptr; }
    // The store's file, empty without store.
    std::filesystem::path storePath() const;

    // For the contexts: the open store (nullptr without) and a new primary key
    // of an entity of the model.
    SQLiteStore* store() const { return store_.get(); }
    int64_t allocatePrimaryKey(size_t entityIndex);

private:
    std::shared_ptr<NSManagedObjectModel> model_;
    std::unique_ptr<SQLiteStore> store_;
    Mutex keysMutex_;
    std::vector<int64_t> lastKeys_ KESTRIN_GUARDED_BY(keysMutex_);
};

}  // namespace platform
