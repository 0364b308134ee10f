#pragma once

// The database floor of a run that gives every sealed value of many items a
// new content, in the store's own format: a copy of the store's file (its
// tables, row widths, indexes and pages as the items left them), opened
// with bare sqlite3 in the store's journal mode, each sealed column of each
// item row and field value row given a new value of the same size (one
// UPDATE per row, on its primary key), all in one transaction. The copy, its
// statements and the new values are made when the floor is.
// A round given `readFirst` first reads what a run must read before it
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

class BenchStoredRowUpdateFloor {
public:
    // The copy of `storeFile` in `folder` (one floor per folder), its
    // statements prepared and the new values made.
    BenchStoredRowUpdateFloor(const std::filesystem::path& storeFile, const std::filesystem::path& folder,
                              const std::vector<StoredSealedRow>& rows)
        : path_(folder / "stored-row-update-floor.sqlite"), rows_(rows) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::filesystem::remove(path_, ec);
        if (!std::filesystem::copy_file(storeFile, path_, ec) || ec) return;
        bool ok = sqlite3_open(path_.c_str(), &db_) == SQLITE_OK &&
                  sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
        // One statement per table and column, and one scan per table.
        for (const auto& row : rows_) {
            auto& statement = statements_[{row.table, row.columns}];
            if (ok && !statement) {
                const std::string sql = "UPDATE " + row.table + " SET " + row.columns + " WHERE Z_PK = ?";
                ok = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
            }
            rowStatements_.push_back(statement);
            auto& scan = scans_[row.table];
            if (ok && !scan) {
                const std::string sql = "SELECT " + row.read + " FROM " + row.table;
                ok = sqlite3_prepare_v2(db_, sql.c_str(), -1, &scan, nullptr) == SQLITE_OK;
            }
        }
        // The new values: the same sizes, other bytes; the next round writes the stored ones back.
        for (const auto& row : rows_) {
            stored_.push_back(row.sealed);
            fresh_.push_back(row.sealed);
            for (auto& value : fresh_.back())
                for (auto& byte : value) byte = static_cast<uint8_t>(byte ^ 0x5a);
        }
        ready_ = ok;
    }
    ~BenchStoredRowUpdateFloor() {
        for (auto& [name, statement] : statements_) sqlite3_finalize(statement);
        for (auto& [table, scan] : scans_) sqlite3_finalize(scan);
        sqlite3_close(db_);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    BenchStoredRowUpdateFloor(const BenchStoredRowUpdateFloor&) = delete;
    BenchStoredRowUpdateFloor& operator=(const BenchStoredRowUpdateFloor&) = delete;

    std::size_t rows() const { return rows_.size(); }

    // One round: its seconds, or a negative number when a call failed.
    double round(bool readFirst) {
        const auto start = std::chrono::steady_clock::now();
        bool ok = ready_;
        for (auto& [table, scan] : scans_) {
            if (!readFirst) break;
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
        ok = ok && sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (std::size_t i = 0; ok && i < rows_.size(); ++i) {
            sqlite3_stmt* update = rowStatements_[i];
            int index = 1;
            for (const auto& value : fresh_[i])
                sqlite3_bind_blob(update, index++, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
            sqlite3_bind_int64(update, index, rows_[i].key);
            ok = sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(db_) == 1;
            sqlite3_reset(update);
        }
        ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        const double seconds = BenchFloors::since(start);
        fresh_.swap(stored_);
        return ok ? seconds : -1;
    }

private:
    std::filesystem::path path_;
    std::vector<StoredSealedRow> rows_;
    sqlite3* db_ = nullptr;
    std::map<std::pair<std::string, std::string>, sqlite3_stmt*> statements_;
    std::vector<sqlite3_stmt*> rowStatements_;
    std::map<std::string, sqlite3_stmt*> scans_;
    std::vector<std::vector<platform::Bytes>> stored_, fresh_;
    bool ready_ = false;
};

}  // namespace kestrin::bench
