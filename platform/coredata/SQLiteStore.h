#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/coredata/SQLiteConnection.h"
#include "platform/coredata/SQLiteSchema.h"
#include "platform/foundation/Value.h"

namespace platform {

// One SQLite store file opened for a model: the connection set up (journal
// mode, foreign keys, busy timeout), the schema brought to the model, the SQL
// of each entity (made when first asked for) and the highest primary key
// found in each table.
class SQLiteStore {
public:
    // Options: see NSPersistentStoreCoordinator. nullptr and an error when the
    // file cannot be opened, is not a database, or needs a migration that the
    // options do not allow.
    static std::unique_ptr<SQLiteStore> open(const std::filesystem::path& path,
                                             std::shared_ptr<const NSManagedObjectModel> model, const Value& options,
                                             Error* error);

    SQLiteConnection& connection() { return *connection_; }
    const std::filesystem::path& path() const { return path_; }
    const SQLiteSchema::EntityLayout& layout(size_t entityIndex) const;
    int64_t maxPrimaryKey(size_t entityIndex) const { return maxKeys_[entityIndex]; }

private:
    SQLiteStore() = default;

    std::filesystem::path path_;
    std::unique_ptr<SQLiteConnection> connection_;
    std::shared_ptr<const NSManagedObjectModel> model_;
    // Each entity's layout, made once by the first caller that needs it.
    struct LazyLayout {
        std::once_flag made;
        SQLiteSchema::EntityLayout layout;
    };
    std::unique_ptr<LazyLayout[]> layouts_;
    std::vector<int64_t> maxKeys_;
};

}  // namespace platform
