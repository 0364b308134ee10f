#pragma once

// The database floor of a run that gives every sealed value of many items a
// new content, in the store's own format: a copy of the store's file (its
// tables, row widths, indexes and pages as the items left them), opened
// with bare sqlite3 in the store's journal mode, each sealed column of each
// item row and field value row given a new value of the same size (one
// UPDATE per row, on its primary key), all in one transaction. The new values are ready
// before the clock starts. Each iteration's wall time is recorded under
// `floorName` for the measures that follow.
// With `readFirst`, each iteration first reads what a run must read before it
// can seal anything anew: one pass over each of those tables, every row's
// key and sealed columns (and, for the item rows, the device whose key sealed
// them), outside the write transaction as a run reads before it writes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "bench/BenchFloors.h"
#include "items/ItemInterationController.h"
#include "platform/coredata/NSEntityDescription.h"
#include "platform/coredata/NSManagedObject.h"
#include "platform/coredata/SQLiteSchema.h"
#include "platform/foundation/Bytes.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"

namespace kestrin::bench {

// The sealed columns of one stored row.
struct StoredSealedRow {
    std::string table;
    std::string columns;  // quoted, joined by commas
    std::string read;     // the quoted columns a run reads from the table, joined by commas
    int64_t key = 0;
    std::vector<platform::Bytes> sealed;
};

// The sealed columns of the items' rows and of their field values' rows, as
// their records hold them.
inline std::vector<StoredSealedRow> storedSealedRows(
    const std::vector<std::shared_ptr<ItemInterationController>>& items) {
    static constexpr std::array<const char*, 3> kItemKeys = {"ENC_ITEM_NAME", "encIconURL", "ENC_FILE_NAME"};
    static constexpr std::array<const char*, 3> kValueKeys = {"ENC_STRING_CONTENT", "ENC_JAVA_PATH", "ENC_URL"};
    std::vector<StoredSealedRow> out;
    // The item rows are grouped by the device whose key sealed them.
    auto columnsRead = [](const std::array<const char*, 3>& keys, bool itemRow) {
        std::string columns = "Z_PK";
        if (itemRow) columns += ", " + platform::SQLiteSchema::quote("ENCRYPT_DEVICE");
        for (const char* key : keys) columns += ", " + platform::SQLiteSchema::quote(key);
        return columns;
    };
    auto read = [&out, &columnsRead](platform::NSManagedObject& row, const std::array<const char*, 3>& keys) {
        StoredSealedRow stored{platform::SQLiteSchema::tableName(row.entity()), {},
                               columnsRead(keys, &keys == &kItemKeys), row.objectID().primaryKey, {}};
        for (const char* key : keys) {
            const platform::Value value = row.valueForKey(key);
            const platform::Bytes* sealed = value.data();
            if (!sealed || sealed->empty()) continue;
            stored.columns += (stored.columns.empty() ? "" : ", ") + platform::SQLiteSchema::quote(key) + " = ?";
            stored.sealed.push_back(*sealed);
        }
        if (!stored.sealed.empty()) out.push_back(std::move(stored));
    };
    for (const auto& item : items) {
        auto record = item->dbItem();
        if (!record) continue;
        read(*record, kItemKeys);
        for (const auto& row : record->FIELD_VALUES()) read(*row, kValueKeys);
    }
    return out;
}

inline void measureStoredRowUpdateFloor(benchmark::State& state, const std::filesystem::path& storeFile,
                                        const std::filesystem::path& folder,
                                        const std::vector<StoredSealedRow>& rows, const std::string& floorName,
                                        bool readFirst = false) {
    const auto path = folder / "stored-row-update-floor.sqlite";
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (!std::filesystem::copy_file(storeFile, path, ec) || ec) {
        state.SkipWithError("the store file could not be copied");
        return;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError("no database");
        sqlite3_close(db);
        return;
    }
    // One statement per table and column, prepared before the clock starts.
    std::map<std::pair<std::string, std::string>, sqlite3_stmt*> statements;
    bool prepared = true;
    std::vector<sqlite3_stmt*> rowStatements;
    for (const auto& row : rows) {
        auto& statement = statements[{row.table, row.columns}];
        if (!statement) {
            const std::string sql = "UPDATE " + row.table + " SET " + row.columns + " WHERE Z_PK = ?";
            prepared = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && prepared;
        }
        rowStatements.push_back(statement);
    }
    // One scan per table, prepared before the clock starts too.
    std::map<std::string, sqlite3_stmt*> scans;
    if (readFirst)
        for (const auto& row : rows) {
            auto& scan = scans[row.table];
            if (scan) continue;
            const std::string sql = "SELECT " + row.read + " FROM " + row.table;
            prepared = sqlite3_prepare_v2(db, sql.c_str(), -1, &scan, nullptr) == SQLITE_OK && prepared;
        }
    // The new values: the same sizes, other bytes; the next round writes the stored ones back.
    std::vector<std::vector<platform::Bytes>> stored, fresh;
    for (const auto& row : rows) {
        stored.push_back(row.sealed);
        fresh.push_back(row.sealed);
        for (auto& value : fresh.back())
            for (auto& byte : value) byte = static_cast<uint8_t>(byte ^ 0x5a);
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool ok = prepared;
        for (auto& [table, scan] : scans) {
            // Each column's bytes are reached, as the cipher would take them.
            int step = SQLITE_ROW;
            while (ok && (step = sqlite3_step(scan)) == SQLITE_ROW)
                for (int column = 0; column < sqlite3_column_count(scan); ++column) {
                    const void* bytes = sqlite3_column_blob(scan, column);
                    benchmark::DoNotOptimize(bytes);
                    benchmark::DoNotOptimize(sqlite3_column_bytes(scan, column));
                }
            ok = ok && step == SQLITE_DONE;
            sqlite3_reset(scan);
        }
        ok = ok && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (std::size_t i = 0; ok && i < rows.size(); ++i) {
            sqlite3_stmt* update = rowStatements[i];
            int index = 1;
            for (const auto& value : fresh[i])
                sqlite3_bind_blob(update, index++, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
            sqlite3_bind_int64(update, index, rows[i].key);
            ok = sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(db) == 1;
            sqlite3_reset(update);
        }
        ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        BenchFloors::record(floorName, BenchFloors::since(start));
        if (!ok) state.SkipWithError("the update failed");
        fresh.swap(stored);
    }
    for (auto& [name, statement] : statements) sqlite3_finalize(statement);
    for (auto& [table, scan] : scans) sqlite3_finalize(scan);
    sqlite3_close(db);
    std::filesystem::remove(path, ec);
    state.counters["rows"] = static_cast<double>(rows.size());
}

}  // namespace kestrin::bench
