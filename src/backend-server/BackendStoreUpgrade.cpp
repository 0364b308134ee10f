/*
 * Adds a bytes column to the files table of an SQLite database and fills it with sizes read from
 * the files folder. upgrade looks for the column first and returns at once when it is there;
 * otherwise it adds the column and has fillSizes measure each listed file, all between one BEGIN
 * and COMMIT. The column is therefore never committed without its sizes, and its presence alone
 * tells the next start that nothing is left to do.
 */
#include "backend-server/BackendStoreUpgrade.h"

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace kestrin::backend {

namespace {

using StatementPointer = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// The pointer is null when the statement does not compile, for example when a table it names is
// missing, so callers test it before they step it.
StatementPointer prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    return {statement, &sqlite3_finalize};
}

bool hasBytesColumn(sqlite3* db) {
    auto columns = prepare(db, "SELECT 1 FROM pragma_table_info('files') WHERE name = 'bytes'");
    return columns && sqlite3_step(columns.get()) == SQLITE_ROW;
}

// The size of a regular file in the folder; nullopt when there is none.
std::optional<std::uintmax_t> sizeOnDisk(const std::filesystem::path& path) {
    std::error_code code;
    // symlink_status does not follow links, so a symbolic link is not a regular file here and gets
    // no size.
    const auto status = std::filesystem::symlink_status(path, code);
    if (code || !std::filesystem::is_regular_file(status)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, code);
    if (code) return std::nullopt;
    return size;
}

bool fillSizes(sqlite3* db, const std::filesystem::path& filesFolder) {
    // The urls are collected first so that the SELECT has run to its end before the UPDATE changes
    // the table it reads.
    std::vector<std::string> urls;
    auto find = prepare(db, "SELECT url FROM files");
    if (!find) return false;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(find.get())) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(find.get(), 0);
        if (text) urls.emplace_back(reinterpret_cast<const char*>(text));
    }
    // The loop also ends on an error; only SQLITE_DONE shows that every row was read.
    if (step != SQLITE_DONE) return false;
    auto set = prepare(db, "UPDATE files SET bytes = ?1 WHERE url = ?2");
    if (!set) return false;
    for (const auto& url : urls) {
        // Urls are the store's own random names; anything else is not looked up on disk.
        if (url.empty() || url.find_first_of("/\\") != std::string::npos || url == "." || url == "..") continue;
        const auto size = sizeOnDisk(filesFolder / url);
        if (!size) continue;  // the bytes are gone already: NULL
        // A statement that has been stepped must be reset before it takes new bindings; both
        // parameters are then bound afresh for this url.
        sqlite3_reset(set.get());
        sqlite3_bind_int64(set.get(), 1, static_cast<sqlite3_int64>(*size));
        sqlite3_bind_text(set.get(), 2, url.data(), static_cast<int>(url.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(set.get()) != SQLITE_DONE) return false;
    }
    return true;
}

}  // namespace

bool BackendStoreUpgrade::upgrade(sqlite3* db, const std::filesystem::path& filesFolder, std::string* message) {
    if (hasBytesColumn(db)) return true;
    // BEGIN IMMEDIATE takes the write lock before anything is changed, and the chain stops at the
    // first step that fails.
    const bool done = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                      sqlite3_exec(db, "ALTER TABLE files ADD COLUMN bytes INTEGER", nullptr, nullptr, nullptr) ==
                          SQLITE_OK &&
                      fillSizes(db, filesFolder) && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!done) {
        // The error text is read before the ROLLBACK, which would replace the connection's last
        // message with its own result.
        if (message) *message = std::string("cannot upgrade the records: ") + sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return done;
}

}  // namespace kestrin::backend
