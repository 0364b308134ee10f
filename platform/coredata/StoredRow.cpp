/*
 * Reads one column of a row from either of two sources: when `object_` is set, the object's
 * attributes through ManagedObjectAccess, otherwise the statement's current row through SQLite's
 * column calls.
 */
#include "platform/coredata/StoredRow.h"

#include <sqlite3.h>

#include "platform/coredata/ManagedObjectAccess.h"

namespace platform {

bool StoredRow::isNull(int column) const {
    // `column` is a place in the selection, not an attribute index: with `attributes_` {4, 7},
    // column 1 reads attribute 7.
    if (object_) return ManagedObjectAccess::isNullInPlace(*object_, attributes_[static_cast<size_t>(column)]);
    return sqlite3_column_type(statement_, first_ + column) == SQLITE_NULL;
}

std::string_view StoredRow::text(int column) const {
    if (object_) return ManagedObjectAccess::textInPlace(*object_, attributes_[static_cast<size_t>(column)]);
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, first_ + column));
    if (!data) return {};
    // The length is asked after the text, since fetching the text may convert the value to UTF-8
    // and change its byte count.
    return {data, static_cast<size_t>(sqlite3_column_bytes(statement_, first_ + column))};
}

std::span<const uint8_t> StoredRow::bytes(int column) const {
    if (object_) return ManagedObjectAccess::bytesInPlace(*object_, attributes_[static_cast<size_t>(column)]);
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, first_ + column));
    // SQLite also gives a null pointer for a zero-length blob, so only isNull() tells it from a
    // null column.
    if (!data) return {};
    return {data, static_cast<size_t>(sqlite3_column_bytes(statement_, first_ + column))};
}

int64_t StoredRow::integer(int column) const {
    if (object_) return ManagedObjectAccess::integerInPlace(*object_, attributes_[static_cast<size_t>(column)]);
    return sqlite3_column_int64(statement_, first_ + column);
}

}  // namespace platform
