#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/coredata/SQLiteSchema.h"
#include "platform/coredata/SQLiteStatement.h"
#include "platform/foundation/Error.h"

namespace platform {

class SQLiteConnection;

// The update statements of one entity during one save, one per set of
// changed columns: a row writes only the columns that changed, so the
// indexes of the others are left alone. Made once per set and reused for
// every row that changed the same columns; dropped with the save.
class ChangedColumnStatements {
public:
    ChangedColumnStatements(SQLiteConnection& connection, const SQLiteSchema::EntityLayout& layout)
        : connection_(connection), layout_(layout) {}

    // "UPDATE <table> SET <changed columns> = ? WHERE Z_PK = ?": the changed
    // columns in layout order, the key last. `changed` has one flag per
    // layout column, at least one set. nullptr and an error when SQLite
    // cannot prepare it.
    std::shared_ptr<SQLiteStatement> forColumns(const std::vector<bool>& changed, Error* error);

    // The statement's text, for the changed columns given.
    static std::string updateSQL(const SQLiteSchema::EntityLayout& layout, const std::vector<bool>& changed);

private:
    SQLiteConnection& connection_;
    const SQLiteSchema::EntityLayout& layout_;
    std::map<std::vector<bool>, std::shared_ptr<SQLiteStatement>> made_;
};

}  // namespace platform
