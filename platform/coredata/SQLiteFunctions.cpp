/*
 * Gives SQL the function ns_match, which compares two texts by an operation code and option bits
 * and returns 1 or 0. It settles NULLs first, then folds both texts with the same options and
 * compares the results, leaving Like patterns to StringFolding::like.
 */
#include "platform/coredata/SQLiteFunctions.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "platform/coredata/StringFolding.h"

namespace platform {

namespace {

std::string_view textOf(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    // Asked after the text call, which may convert the value, so that the length is that of the
    // UTF-8 text.
    int n = sqlite3_value_bytes(v);
    return p ? std::string_view(p, static_cast<size_t>(n)) : std::string_view();
}

void nsMatch(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 4) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const int operation = sqlite3_value_int(argv[0]);
    const int options = sqlite3_value_int(argv[1]);
    const bool aNull = sqlite3_value_type(argv[2]) == SQLITE_NULL;
    const bool bNull = sqlite3_value_type(argv[3]) == SQLITE_NULL;
    // NULL matches only NULL, and only under Equal. The answer is 0 rather than NULL, so a NOT
    // around the call gives true.
    if (aNull || bNull) {
        sqlite3_result_int(ctx, operation == SQLiteFunctions::Equal && aNull && bNull ? 1 : 0);
        return;
    }
    const bool ci = options & SQLiteFunctions::CaseInsensitive;
    const bool di = options & SQLiteFunctions::DiacriticInsensitive;
    const std::string a = StringFolding::fold(textOf(argv[2]), ci, di);
    const std::string b = StringFolding::fold(textOf(argv[3]), ci, di);
    bool result = false;
    switch (operation) {
        case SQLiteFunctions::Equal:
            result = a == b;
            break;
        case SQLiteFunctions::Like:
            result = StringFolding::like(a, b);
            break;
        case SQLiteFunctions::BeginsWith:
            result = a.size() >= b.size() && a.compare(0, b.size(), b) == 0;
            break;
        case SQLiteFunctions::EndsWith:
            // The size test comes first because the subtraction would wrap for a longer b. With
            // "report" and "ort" the comparison starts at 6 - 3 = 3 and matches.
            result = a.size() >= b.size() && a.compare(a.size() - b.size(), b.size(), b) == 0;
            break;
        case SQLiteFunctions::Contains:
            result = a.find(b) != std::string::npos;
            break;
        default:
            break;
    }
    sqlite3_result_int(ctx, result ? 1 : 0);
}

}  // namespace

void SQLiteFunctions::registerAll(sqlite3* db) {
    sqlite3_create_function_v2(db, "ns_match", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &nsMatch, nullptr,
                               nullptr, nullptr);
}

}  // namespace platform
