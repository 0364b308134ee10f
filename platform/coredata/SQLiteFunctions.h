#pragma once

struct sqlite3;

namespace platform {

// The SQL functions that let stored texts be compared exactly as the
// in-memory predicate evaluation compares them:
// ns_match(operation, options, a, b) answers 1 or 0, never NULL.
// Operations: 0 equal, 1 LIKE, 2 BEGINSWITH, 3 ENDSWITH, 4 CONTAINS;
// options: bit 0 case-insensitive, bit 1 diacritic-insensitive.
class SQLiteFunctions {
public:
    enum Operation { Equal = 0, Like = 1, BeginsWith = 2, EndsWith = 3, Contains = 4 };
    enum Option { CaseInsensitive = 1, DiacriticInsensitive = 2 };

    static void registerAll(sqlite3* db);
};

}  // namespace platform
