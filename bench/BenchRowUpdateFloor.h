#pragma once

// The database floor of a run that gives every sealed value of many items a
// new content: as many rows as the items have values, of the same sizes, in a
// bare sqlite3 file of the store's journal mode, each updated to a new value
// of the same size in one transaction. The new values are ready before the
// clock starts: the cipher is not the database's work. Each iteration's wall
// time is recorded under `floorName` for the measures that follow.
// With `readFirst`, each iteration first reads the values it replaces (one
// pass over the table, outside the write transaction): a value is sealed
// anew only once it is read and opened.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchFloors.h"
#include "platform/foundation/Bytes.h"

namespace kestrin::bench {

inline void measureRowUpdateFloor(benchmark::State& state, const std::filesystem::path& folder,
                                  const std::vector<platform::Bytes>& values, const std::string& floorName,
                                  bool readFirst = false) {
    const auto path = folder / "row-update-floor.sqlite";
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        state.SkipWithError("no database");
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; CREATE TABLE value(id INTEGER PRIMARY KEY, sealed BLOB);", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO value(id, sealed) VALUES(?, ?)", -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (std::size_t i = 0; i < values.size(); ++i) {
        sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(i + 1));
        sqlite3_bind_blob(insert, 2, values[i].data(), static_cast<int>(values[i].size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    // The new values: the same sizes, other bytes.
    std::vector<platform::Bytes> stored = values;
    std::vector<platform::Bytes> fresh = values;
    for (auto& value : fresh)
        for (auto& byte : value) byte = static_cast<uint8_t>(byte ^ 0x5a);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE value SET sealed = ? WHERE id = ?", -1, &update, nullptr);
    sqlite3_stmt* scan = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, sealed FROM value", -1, &scan, nullptr);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool ok = true;
        if (readFirst) {
            int step = SQLITE_ROW;
            while ((step = sqlite3_step(scan)) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_int64(scan, 0));
                const void* bytes = sqlite3_column_blob(scan, 1);
                benchmark::DoNotOptimize(bytes);
                benchmark::DoNotOptimize(sqlite3_column_bytes(scan, 1));
            }
            ok = step == SQLITE_DONE;
            sqlite3_reset(scan);
        }
        ok = ok && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (std::size_t i = 0; ok && i < fresh.size(); ++i) {
            sqlite3_bind_blob(update, 1, fresh[i].data(), static_cast<int>(fresh[i].size()), SQLITE_STATIC);
            sqlite3_bind_int64(update, 2, static_cast<sqlite3_int64>(i + 1));
            ok = sqlite3_step(update) == SQLITE_DONE;
            sqlite3_reset(update);
        }
        ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        BenchFloors::record(floorName, BenchFloors::since(start));
        if (!ok) state.SkipWithError("the update failed");
        fresh.swap(stored);  // the next round writes the other values back
    }
    sqlite3_finalize(update);
    sqlite3_finalize(scan);
    sqlite3_close(db);
    std::filesystem::remove(path);
    state.counters["rows"] = static_cast<double>(values.size());
}

}  // namespace kestrin::bench
