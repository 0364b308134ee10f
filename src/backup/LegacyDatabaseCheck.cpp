/*
 * Decides whether an archived database may be opened as a store, and answers with the first
 * problem found as text for the log. The tests go from cheap to specific: a plain file, a
 * connection, SQLite's own check, then the schema, whose table names are collected and compared
 * with the required ones.
 */
#include "backup/LegacyDatabaseCheck.h"

#include <sqlite3.h>

#include <set>

#include "platform/coredata/SQLiteConnection.h"
#include "platform/coredata/SQLiteStatement.h"

namespace kestrin {

namespace {

// The tables every store database has, whatever its version.
constexpr const char* kRequiredTables[] = {"CATEGORY", "ITEM"};

std::string columnText(sqlite3_stmt* statement, int column) {
    // SQLite returns a null pointer for a NULL value, which std::string cannot be built from.
    const auto* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

}  // namespace

std::optional<std::string> LegacyDatabaseCheck::problemWithDatabaseAtPath(const std::filesystem::path& path) {
    std::error_code ec;
    // A link is refused first, since is_regular_file would follow it to its target.
    if (std::filesystem::is_symlink(path, ec) || !std::filesystem::is_regular_file(path, ec))
        return "the database is missing";
    platform::Error error;
    auto connection = platform::SQLiteConnection::open(path, true, &error, false);
    if (!connection) return "the database does not open: " + error.localizedDescription();

    // The argument stops the check at the first problem; a sound database gives the single row
    // "ok".
    auto check = connection->statement("PRAGMA quick_check(1)", &error);
    if (!check) return "the database cannot be checked: " + error.localizedDescription();
    {
        platform::SQLiteStatement::Use use(check);
        if (sqlite3_step(use.get()) != SQLITE_ROW || columnText(use.get(), 0) != "ok") return "the database is damaged";
    }

    auto schema = connection->statement("SELECT type, name FROM sqlite_master", &error);
    if (!schema) return "the schema cannot be read: " + error.localizedDescription();
    std::set<std::string> tables;
    platform::SQLiteStatement::Use use(schema);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
        const std::string type = columnText(use.get(), 0);
        if (type == "table") tables.insert(columnText(use.get(), 1));
        else if (type != "index") return "the database holds a " + type;
    }
    // A loop ended by an error has seen part of the schema, so its table set proves nothing.
    if (rc != SQLITE_DONE) return "the schema cannot be read";
    for (const char* table : kRequiredTables)
        if (!tables.count(table)) return std::string("the database has no table ") + table;
    return std::nullopt;
}

}  // namespace kestrin
