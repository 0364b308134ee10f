/*
 * Builds the UPDATE text for a set of changed columns and keeps each prepared statement under the
 * flag vector itself, so rows share one only when their flags match.
 */
#include "platform/coredata/ChangedColumnStatements.h"

#include "platform/coredata/SQLiteConnection.h"

namespace platform {

std::string ChangedColumnStatements::updateSQL(const SQLiteSchema::EntityLayout& layout,
                                               const std::vector<bool>& changed) {
    std::string sets;
    for (size_t i = 0; i < layout.columns.size() && i < changed.size(); ++i)
        if (changed[i]) sets += (sets.empty() ? "" : ", ") + layout.columns[i] + " = ?";
    // Flags 1, 0, 1 over columns A, B, C give "SET A = ?, C = ?", so the key is parameter 3.
    return "UPDATE " + layout.table + " SET " + sets + " WHERE Z_PK = ?";
}

std::shared_ptr<SQLiteStatement> ChangedColumnStatements::forColumns(const std::vector<bool>& changed, Error* error) {
    auto found = made_.find(changed);
    if (found != made_.end()) return found->second;
    auto statement = connection_.statement(updateSQL(layout_, changed), error);
    // A failed prepare is not kept: the next row with these flags tries again.
    if (statement) made_.emplace(changed, statement);
    return statement;
}

}  // namespace platform
