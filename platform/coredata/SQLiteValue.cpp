/*
 * Converts values to and from SQLite columns. `bind` goes by the type the value itself has, while
 * `read` needs the attribute kind from the caller, because a stored 1 may be an integer or a
 * boolean and a stored real a number or a date.
 */
#include "platform/coredata/SQLiteValue.h"

#include <sqlite3.h>

namespace platform {

const char* SQLiteValue::columnType(NSAttributeType type) {
    switch (type) {
        case NSAttributeType::Integer64:
        case NSAttributeType::Boolean:
            return "INTEGER";
        case NSAttributeType::Double:
        case NSAttributeType::Date:
            return "REAL";
        case NSAttributeType::String:
            return "TEXT";
        case NSAttributeType::Binary:
            return "BLOB";
    }
    return "BLOB";
}

int SQLiteValue::bind(sqlite3_stmt* statement, int index, const Value& value) {
    switch (value.type()) {
        case Value::Type::Null:
            return sqlite3_bind_null(statement, index);
        case Value::Type::Integer:
            return sqlite3_bind_int64(statement, index, *value.integer());
        case Value::Type::Boolean:
            return sqlite3_bind_int(statement, index, *value.boolean() ? 1 : 0);
        case Value::Type::Real:
            return sqlite3_bind_double(statement, index, *value.real());
        case Value::Type::Date:
            return sqlite3_bind_double(statement, index, value.date()->timeIntervalSinceReferenceDate());
        case Value::Type::String: {
            const std::string& s = *value.string();
            // The explicit length keeps texts with embedded zero bytes whole.
            return sqlite3_bind_text64(statement, index, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        case Value::Type::Data: {
            const Bytes& b = *value.data();
            // An empty container may give a null pointer, which SQLite would bind as NULL; the
            // zero-length blob keeps empty data apart from no value.
            if (b.empty()) return sqlite3_bind_zeroblob(statement, index, 0);
            return sqlite3_bind_blob64(statement, index, b.data(), b.size(), SQLITE_STATIC);
        }
        default:
            return SQLITE_MISMATCH;  // collections are never stored
    }
}

Value SQLiteValue::read(sqlite3_stmt* statement, int column, NSAttributeType type) {
    // Tested first, because the typed readers below turn NULL into 0 or an empty value.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return Value();
    switch (type) {
        case NSAttributeType::Integer64:
            return Value(static_cast<long long>(sqlite3_column_int64(statement, column)));
        case NSAttributeType::Boolean:
            return Value(sqlite3_column_int64(statement, column) != 0);
        case NSAttributeType::Double:
            return Value(sqlite3_column_double(statement, column));
        case NSAttributeType::Date:
            return Value(Date::fromTimeIntervalSinceReferenceDate(sqlite3_column_double(statement, column)));
        case NSAttributeType::String: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            // Asked after the text, since fetching the text may convert the value and change its
            // byte count.
            int n = sqlite3_column_bytes(statement, column);
            return Value(std::string(p ? p : "", static_cast<size_t>(n)));
        }
        case NSAttributeType::Binary: {
            const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(statement, column));
            int n = sqlite3_column_bytes(statement, column);
            // SQLite gives a null pointer for a zero-length blob, so here it means empty data;
            // NULL has already returned above.
            return Value(p ? Bytes(p, p + n) : Bytes());
        }
    }
    return Value();
}

}  // namespace platform
