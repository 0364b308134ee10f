// The cloud record service: 10,000 records, each with a small asset, saved
// one operation (one transaction) at a time, then fetched back as the zone's
// changes, all fields and assets included. Beside it, the floor: the same
// rows (the same field bytes, the asset's bytes in the row) inserted one
// transaction at a time into SQLite alone with the same durability settings
// (write-ahead log, synchronous NORMAL), then read back with one select.
// The service keeps each asset as a file named by its content's hash and
// hands it back as a file of its own that the caller moves; the second floor
// does that file work too (hash, write beside, rename in; a copy out per
// fetched record) around the same SQLite rows, which then hold the hash.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BenchDeviceFolder.h"
#include "bench/BenchFileCopy.h"
#include "platform/cloudkit/CKContainer.h"
#include "platform/cloudkit/CKDatabase.h"
#include "platform/cloudkit/CKRecordCoder.h"
#include "platform/foundation/ByteCodec.h"
#include "platform/foundation/DeviceFolder.h"

namespace {

using namespace platform;
using kestrin::bench::copyFile;

// Times the cloud record service storing a zone's records and handing them back, and beside it two
// SQLite-only floors that do the same row work, one of them with the asset files' work as well.
// makeRecord builds the records for all three runs, so field and asset sizes match, and both
// floors insert through the one FloorTable. Each iteration gets a new device folder and does its
// setup with the clock paused. It then writes kRecords rows, reads them back, and marks the run as
// failed if the count differs.
constexpr int kRecords = 10000;
// The file floor also compares the size of each checked-out copy with this.
constexpr size_t kAssetBytes = 2048;
constexpr size_t kValuesBytes = 256;
constexpr const char* kContainer = "iCloud.com.tarsell.kestrin.bench";
const CKRecordZoneID kZone("syncZone");

// The index is written over the start of a run of 'a', so each record's content differs: index 42
// gives "42" and then 2046 times 'a'. Equal contents would have equal hashes and so share one file
// name in a store that names files by hash.
std::string assetContent(int index) {
    std::string content(kAssetBytes, 'a');
    const auto tag = std::to_string(index);
    std::copy(tag.begin(), tag.end(), content.begin());
    return content;
}

// Writes the asset's file as well as building the record. The folder must exist already, because
// opening an output stream does not create directories.
std::shared_ptr<CKRecord> makeRecord(int index, const std::filesystem::path& assetFolder) {
    auto record = std::make_shared<CKRecord>("ITEM", CKRecordID(CKRecordID::makeRecordName(), kZone));
    record->setObjectForKey("ITEM_ID", CKRecordValue(CKRecordID::makeRecordName()));
    // The records are spread over twenty categories: index 45 gives CATEGORY-5.
    record->setObjectForKey("CAT_NAME", CKRecordValue("CATEGORY-" + std::to_string(index % 20)));
    record->setObjectForKey("NAME", CKRecordValue("Record " + std::to_string(index)));
    // Each byte is the low eight bits of the index, so index 300 fills the field with the value
    // 44.
    record->setObjectForKey("s_FIELD_VALUES", CKRecordValue(Bytes(kValuesBytes, static_cast<uint8_t>(index))));
    const auto file = assetFolder / std::to_string(index);
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before the asset is made from it.
    std::ofstream(file, std::ios::binary) << assetContent(index);
    record->setObjectForKey("assetIcon", CKRecordValue(CKAsset(file)));
    return record;
}

// Saves every record (all queued at once, each its own operation) and waits
// for the last.
bool saveAll(CKDatabase& database, const std::vector<std::shared_ptr<CKRecord>>& records) {
    // Held by every callback and by this function, and atomic because completions may run on a
    // thread other than the one waiting here.
    auto failures = std::make_shared<std::atomic<int>>(0);
    // Captured by reference, which holds because this frame stays alive until the last record's
    // callback has set it.
    std::promise<void> done;
    auto finished = done.get_future();
    for (size_t i = 0; i < records.size(); ++i) {
        // At least one record is needed: with an empty list no callback would set the promise and
        // the wait would not end.
        const bool last = i + 1 == records.size();
        database.saveRecord(records[i], [failures, last, &done](std::shared_ptr<CKRecord> saved, std::optional<Error>) {
            if (!saved) ++*failures;
            if (last) done.set_value();
        });
    }
    // The failure count read next relies on completions arriving in the order the saves were
    // queued.
    finished.wait();
    return *failures == 0;
}

// Fetches every change of the zone, page after page; answers the records seen.
size_t fetchAll(CKDatabase& database) {
    size_t seen = 0;
    // Empty for the first page, which asks for the zone's changes from the beginning; each later
    // page passes the token the one before it answered.
    std::optional<CKServerChangeToken> token;
    for (;;) {
        // A promise can be set only once, so each page has its own. It stays in scope until
        // answer.get() returns, as the capture by reference needs.
        std::promise<std::pair<std::optional<CKServerChangeToken>, bool>> page;
        auto answer = page.get_future();
        CKDatabase::ZoneChangesBlocks blocks;
        blocks.recordChanged = [&seen](std::shared_ptr<CKRecord> record) {
            // A record that comes back without its asset is not counted, so a lost asset shows as
            // a short total.
            if (record->objectForKey("assetIcon")) ++seen;
        };
        blocks.completion = [&page](std::optional<CKServerChangeToken> next, bool more, std::optional<Error>) {
            page.set_value({std::move(next), more});
        };
        database.fetchRecordZoneChanges(kZone, token, std::nullopt, blocks);
        auto [next, more] = answer.get();
        // A page without a token counts as a failure. The zero discards what earlier pages counted
        // and cannot equal kRecords, so the caller reports it.
        if (!next) return 0;
        token = next;
        if (!more) return seen;
    }
}

void BM_CloudRecords_SaveThenFetchChanges(benchmark::State& state) {
    std::unique_ptr<kestrin::bench::BenchDeviceFolder> device;
    for (auto _ : state) {
        state.PauseTiming();
        // Assigning straight away would build the new folder while the old one still exists; the
        // reset ends the old one first.
        device.reset();
        device = std::make_unique<kestrin::bench::BenchDeviceFolder>("cloud-records");
        const auto assetFolder = device->root / "assets";
        std::filesystem::create_directories(assetFolder);
        std::vector<std::shared_ptr<CKRecord>> records;
        for (int i = 0; i < kRecords; ++i) records.push_back(makeRecord(i, assetFolder));
        auto database = CKContainer::containerWithIdentifier(kContainer)->privateCloudDatabase();
        std::promise<void> zoneMade;
        // The zone is waited for before the clock starts, so its creation is not timed and the
        // saves do not race with it.
        database->modifyRecordZones({CKRecordZone(kZone)}, {}, [&zoneMade](auto, auto, auto) { zoneMade.set_value(); });
        zoneMade.get_future().wait();
        state.ResumeTiming();

        if (!saveAll(*database, records)) state.SkipWithError("a save failed");
        const size_t fetched = fetchAll(*database);
        if (fetched != static_cast<size_t>(kRecords)) state.SkipWithError("records went missing");

        state.PauseTiming();
        std::error_code ignored;
        // fetchAll leaves the fetched assets' files where they are, so they are cleared here off
        // the clock. The error code overload does not throw if removal fails.
        std::filesystem::remove_all(DeviceFolder::tmp() / "CKAssets", ignored);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
// Wall time is used because this thread mostly waits on futures, and its own CPU time would miss
// work done elsewhere.
BENCHMARK(BM_CloudRecords_SaveThenFetchChanges)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The floors' table: the records' rows in SQLite alone, each inserted in a
// transaction of its own; the asset column holds the asset's bytes or the name
// of its file.
struct FloorTable {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    // The fields are encoded here, ahead of the timed inserts; the record is kept for its name.
    std::vector<std::pair<std::shared_ptr<CKRecord>, Bytes>> rows;

    FloorTable(const std::filesystem::path& root, const std::filesystem::path& assetFolder) {
        for (int i = 0; i < kRecords; ++i) {
            auto record = makeRecord(i, assetFolder);
            rows.emplace_back(record, CKRecordCoder::encode(CKRecordCoder::encodeFields(*record, {})));
        }
        sqlite3_open((root / "floor.sqlite").c_str(), &db);
        // WITHOUT ROWID stores the rows in the primary key's own tree, so an insert has no second
        // index to update.
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE records(zone TEXT NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL, "
                     "fields BLOB NOT NULL, asset BLOB NOT NULL, PRIMARY KEY(zone, name)) WITHOUT ROWID;",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO records(zone, name, type, fields, asset) VALUES(?, ?, ?, ?, ?)", -1, &insert,
                           nullptr);
    }
    // The insert statement goes first, because sqlite3_close refuses to close while a statement is
    // open. A caller with a select of its own must finalize it before dropping the table.
    ~FloorTable() {
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    // A copy would finalize and close the same handles a second time.
    FloorTable(const FloorTable&) = delete;
    FloorTable& operator=(const FloorTable&) = delete;

    // SQLite keeps the bound pointers instead of copying, so the asset's bytes must stay valid
    // until the call returns. Every parameter is bound again on the next call, before the
    // statement is stepped.
    bool insertRow(int index, std::string_view asset) {
        const auto& [record, fields] = rows[static_cast<size_t>(index)];
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(insert, 1, kZone.zoneName().c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, record->recordID().recordName().c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, "ITEM", -1, SQLITE_STATIC);
        sqlite3_bind_blob(insert, 4, fields.data(), static_cast<int>(fields.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 5, asset.data(), static_cast<int>(asset.size()), SQLITE_STATIC);
        const bool done = sqlite3_step(insert) == SQLITE_DONE;
        // Binding to a stepped statement fails until it is reset, so without this the next row
        // could not be bound.
        sqlite3_reset(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return done;
    }
};

void BM_CloudRecords_SQLiteFloor(benchmark::State& state) {
    std::unique_ptr<kestrin::bench::BenchDeviceFolder> device;
    for (auto _ : state) {
        state.PauseTiming();
        device.reset();
        device = std::make_unique<kestrin::bench::BenchDeviceFolder>("cloud-records-floor");
        const auto assetFolder = device->root / "assets";
        std::filesystem::create_directories(assetFolder);
        auto table = std::make_unique<FloorTable>(device->root, assetFolder);
        state.ResumeTiming();

        for (int i = 0; i < kRecords; ++i) {
            if (!table->insertRow(i, assetContent(i))) state.SkipWithError("an insert failed");
        }
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(table->db, "SELECT name, type, fields, asset FROM records WHERE zone = ?", -1, &select,
                           nullptr);
        sqlite3_bind_text(select, 1, kZone.zoneName().c_str(), -1, SQLITE_STATIC);
        size_t bytes = 0;
        int read = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            // Result columns count from 0, unlike bound parameters, so 2 is the fields and 3 the
            // asset.
            bytes += static_cast<size_t>(sqlite3_column_bytes(select, 2) + sqlite3_column_bytes(select, 3));
            ++read;
        }
        benchmark::DoNotOptimize(bytes);
        if (read != kRecords) state.SkipWithError("rows went missing");

        state.PauseTiming();
        sqlite3_finalize(select);
        table.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_CloudRecords_SQLiteFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CloudRecords_SQLiteAndAssetFilesFloor(benchmark::State& state) {
    std::unique_ptr<kestrin::bench::BenchDeviceFolder> device;
    for (auto _ : state) {
        state.PauseTiming();
        device.reset();
        device = std::make_unique<kestrin::bench::BenchDeviceFolder>("cloud-records-file-floor");
        const auto assetFolder = device->root / "assets";
        const auto storeFolder = device->root / "store";
        // Placed inside the store folder so that the rename stays on one file system; creating
        // this path also creates the store folder.
        const auto incoming = storeFolder / "incoming";
        const auto checkedOut = device->root / "checked-out";
        for (const auto& folder : {assetFolder, incoming, checkedOut}) std::filesystem::create_directories(folder);
        auto table = std::make_unique<FloorTable>(device->root, assetFolder);
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        state.ResumeTiming();

        for (int i = 0; i < kRecords; ++i) {
            const auto temporary = incoming / std::to_string(i);
            EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr);
            // The hash is known only once the content has gone through the digest, so the copy
            // first takes a temporary name.
            if (copyFile(assetFolder / std::to_string(i), temporary, false, digest.get(), false) < 0) state.SkipWithError("a copy failed");
            std::array<unsigned char, EVP_MAX_MD_SIZE> hash;
            unsigned hashSize = 0;
            EVP_DigestFinal_ex(digest.get(), hash.data(), &hashSize);
            // SHA-256 gives 32 bytes, so the name is 64 hexadecimal digits.
            const std::string name = ByteCodec::hexEncode(std::span<const uint8_t>(hash.data(), hashSize));
            if (::rename(temporary.c_str(), (storeFolder / name).c_str()) != 0) state.SkipWithError("a rename failed");
            // The row goes in after the rename, so the name it holds refers to a file already in
            // place.
            if (!table->insertRow(i, name)) state.SkipWithError("an insert failed");
        }
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(table->db, "SELECT name, type, fields, asset FROM records WHERE zone = ?", -1, &select,
                           nullptr);
        sqlite3_bind_text(select, 1, kZone.zoneName().c_str(), -1, SQLITE_STATIC);
        int read = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            // The name was bound as a blob, which has no terminator, so its length is read
            // separately. It is copied because SQLite's pointer lasts only until the next step.
            const std::string name(reinterpret_cast<const char*>(sqlite3_column_blob(select, 3)),
                                   static_cast<size_t>(sqlite3_column_bytes(select, 3)));
            if (copyFile(storeFolder / name, checkedOut / std::to_string(read), false, nullptr, false) != kAssetBytes) {
                state.SkipWithError("a check-out failed");
            }
            ++read;
        }
        if (read != kRecords) state.SkipWithError("rows went missing");

        state.PauseTiming();
        sqlite3_finalize(select);
        table.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_CloudRecords_SQLiteAndAssetFilesFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
