#pragma once

#include "platform/coredata/NSAttributeDescription.h"
#include "platform/foundation/Value.h"

struct sqlite3_stmt;

namespace platform {

// How attribute values sit in SQLite columns: texts as TEXT, integers and
// booleans as INTEGER, doubles as REAL, dates as REAL seconds since
// 2001-01-01 (the platform's reference date), data as BLOB, none as NULL.
class SQLiteValue {
public:
    // The column type declared for an attribute kind.
    static const char* columnType(NSAttributeType type);
    // Binds a value to parameter `index` (1-based). The value must outlive the
    // statement's next step: texts and data are not copied.
    static int bind(sqlite3_stmt* statement, int index, const Value& value);
    // Reads column `column` as a value of the attribute kind.
    static Value read(sqlite3_stmt* statement, int column, NSAttributeType type);
};

}  // namespace platform
