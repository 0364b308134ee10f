#pragma once

// The database floor of a run that gives every sealed value of many items a
// new content: as many rows as the items have values, of the same sizes, in a
// bare sqlite3 file of the store's journal mode, each updated to a new value
// of the same size in one transaction. The file and the new values are made
// when the floor is: the cipher is not the database's work. A round given
// `readFirst` first reads the values it replaces (one pass over the table,
// outside the write transaction): a value is sealed anew only once it is read
// and opened.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bench/BenchFloors.h"
#include "platform/foundation/Bytes.h"

namespace kestrin::bench {

class BenchRowUpdateFloor {
public:
    // The floor's file in `folder` (one floor per folder).
    BenchRowUpdateFloor(const std::filesystem::path& folder, const std::vector<platform::Bytes>& values)
        : path_(folder / "row-update-floor.sqlite"), stored_(values), fresh_(values) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::filesystem::remove(path_, ec);
        bool ok = sqlite3_open(path_.c_str(), &db_) == SQLITE_OK &&
                  sqlite3_exec(db_, "PRAGMA journal_mode=DELETE; CREATE TABLE value(id INTEGER PRIMARY KEY, sealed BLOB);",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_stmt* insert = nullptr;
        ok = ok && sqlite3_prepare_v2(db_, "INSERT INTO value(id, sealed) VALUES(?, ?)", -1, &insert, nullptr) == SQLITE_OK;
        ok = ok && sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (std::size_t i = 0; ok && i < values.size(); ++i) {
            sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(i + 1));
            sqlite3_bind_blob(insert, 2, values[i].data(), static_cast<int>(values[i].size()), SQLITE_STATIC);
            ok = sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        // The new values: the same sizes, other bytes.
        for (auto& value : fresh_)
            for (auto& byte : value) byte = static_cast<uint8_t>(byte ^ 0x5a);
        ok = ok && sqlite3_prepare_v2(db_, "UPDATE value SET sealed = ? WHERE id = ?", -1, &update_, nullptr) == SQLITE_OK;
        ok = ok && sqlite3_prepare_v2(db_, "SELECT id, sealed FROM value", -1, &scan_, nullptr) == SQLITE_OK;
        ready_ = ok;
    }
    ~BenchRowUpdateFloor() {
        sqlite3_finalize(update_);
        sqlite3_finalize(scan_);
        sqlite3_close(db_);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    BenchRowUpdateFloor(const BenchRowUpdateFloor&) = delete;
    BenchRowUpdateFloor& operator=(const BenchRowUpdateFloor&) = delete;

    std::size_t rows() const { return fresh_.size(); }

    // One round: its seconds, or a negative number when a call failed.
    double round(bool readFirst) {
        const auto start = std::chrono::steady_clock::now();
        bool ok = ready_;
        if (ok && readFirst) {
            int step = SQLITE_ROW;
            while ((step = sqlite3_step(scan_)) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_int64(scan_, 0));
                const void* bytes = sqlite3_column_blob(scan_, 1);
                benchmark::DoNotOptimize(bytes);
                benchmark::DoNotOptimize(sqlite3_column_bytes(scan_, 1));
            }
            ok = step == SQLITE_DONE;
            sqlite3_reset(scan_);
        }
        ok = ok && sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (std::size_t i = 0; ok && i < fresh_.size(); ++i) {
            sqlite3_bind_blob(update_, 1, fresh_[i].data(), static_cast<int>(fresh_[i].size()), SQLITE_STATIC);
            sqlite3_bind_int64(update_, 2, static_cast<sqlite3_int64>(i + 1));
            ok = sqlite3_step(update_) == SQLITE_DONE;
            sqlite3_reset(update_);
        }
        ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        const double seconds = BenchFloors::since(start);
        fresh_.swap(stored_);  // the next round writes the other values back
        return ok ? seconds : -1;
    }

private:
    std::filesystem::path path_;
    std::vector<platform::Bytes> stored_, fresh_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* scan_ = nullptr;
    bool ready_ = false;
};

}  // namespace kestrin::bench
