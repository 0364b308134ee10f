// The item commit with documents over a real local store: one 256 MiB file
// imported as an item and committed (streamed through the cipher, so the
// peak memory should grow by about a cipher chunk, not by the file), and
// 1,000 small file items imported and committed one after another.
// Then web logins made and committed: 10,000 in one batch commit, 1,000 one
// by one (as imports did), and the floor they are measured against: the same
// rows inserted in one transaction with the bare sqlite3 API and the values
// sealed with the bare cipher. The floor runs first; the others print their
// time per item as a multiple of it ("x_floor"). Each item also writes its
// information file, which no database floor pays: a second floor does that
// file work bare (as many files of the same size written, synced in one
// pass, renamed, their folders synced), and the batch prints its multiple of
// the two floors together ("x_floors"). The first floor writes bare tables
// without the store's indexes: a third floor writes the rows the batch's
// saves write into a store file of the app's own schema, in the batch's
// transactions ("stored_database_ms"), and the batch prints its multiple of
// it and the file floor together ("x_full_floors"). Each multiple is taken
// against the median of the floor's repetitions so far in the same run.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchAlternated.h"
#include "bench/BenchFileWorkFloor.h"
#include "bench/BenchMemory.h"
#include "bench/BenchStoreChanges.h"
#include "bench/BenchStoredInsertFloor.h"
#include "bench/BenchVaultDevice.h"
#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemBatchCommit.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ZMFileType.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin;

using bench::peakResidentKiB;

// A device with one empty category and a folder of files to import.
struct BenchDevice : bench::BenchVaultDevice {
    BenchDevice() : BenchVaultDevice("commit", {"BENCH"}) {
        fs::create_directories(root / "incoming");
    }
    std::shared_ptr<CategoryInteractionController> category() const {
        return CategoryInteractionController::CategoryInteractionControllerWithCat(local->catICs().front());
    }
    fs::path incomingFile(const std::string& name, size_t size) const {
        auto path = root / "incoming" / name;
        std::ofstream out(path, std::ios::binary);
        std::vector<char> block(1 << 20, 'k');
        for (size_t written = 0; written < size; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
        return path;
    }
};

void BM_ImportAndCommitLargeDocument(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    long growthKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto device = std::make_unique<BenchDevice>();
        auto source = device->incomingFile("large.pdf", size);
        const long before = peakResidentKiB();
        state.ResumeTiming();
        auto item = ItemICFactory().createNewItemICWithFileURL(source, "large.pdf", device->category());
        if (!item || !item->commitChangesWithChangeNotification(false)) state.SkipWithError("commit failed");
        state.PauseTiming();
        growthKiB = peakResidentKiB() - before;
        item.reset();
        device.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["peak_RSS_growth_MiB"] = static_cast<double>(growthKiB) / 1024.0;
}
BENCHMARK(BM_ImportAndCommitLargeDocument)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportAndCommitSmallItems(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    int committed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto device = std::make_unique<BenchDevice>();
        std::vector<fs::path> sources;
        for (int i = 0; i < count; ++i) sources.push_back(device->incomingFile("f" + std::to_string(i) + ".pdf", 4096));
        auto category = device->category();
        state.ResumeTiming();
        committed = 0;
        for (int i = 0; i < count; ++i) {
            auto item = ItemICFactory().createNewItemICWithFileURL(sources[i], "f.pdf", category);
            committed += item && item->commitChangesWithChangeNotification(false);
        }
        state.PauseTiming();
        device.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = committed;
    state.counters["items_per_s"] = benchmark::Counter(committed, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_RSS_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
}
BENCHMARK(BM_ImportAndCommitSmallItems)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Web logins: batch, one by one, and the floor ----

double floorSecondsPerItem = 0.0;
double fileFloorSecondsPerItem = 0.0;
double storedFloorSecondsPerItem = 0.0;

// The median of a floor's repetitions so far, per item.
double medianPerItem(std::vector<double>& runs, double seconds, int items) {
    runs.push_back(seconds / items);
    std::vector<double> sorted = runs;
    std::sort(sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
}

std::unique_ptr<bench::BenchVaultDevice> webLoginDevice(const std::string& tag) {
    return std::make_unique<bench::BenchVaultDevice>(tag, std::vector<std::string>{"BENCH"});
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void reportAgainstFloor(benchmark::State& state, double seconds, int items) {
    const double perItem = items > 0 ? seconds / items : 0.0;
    state.counters["s_per_10k_items"] = perItem * 10000.0;
    if (floorSecondsPerItem > 0.0) state.counters["x_floor"] = perItem / floorSecondsPerItem;
}

// AES-256-CBC with PKCS#7 padding and a random IV in front, as the vault seals a value.
std::vector<unsigned char> seal(EVP_CIPHER_CTX* ctx, const unsigned char* key, const std::string& text) {
    std::vector<unsigned char> out(16 + text.size() + 16);
    RAND_bytes(out.data(), 16);
    int n = 0;
    int tail = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, out.data());
    EVP_EncryptUpdate(ctx, out.data() + 16, &n, reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + 16 + n, &tail);
    out.resize(static_cast<size_t>(16 + n + tail));
    return out;
}

// The rows and values of `count` web logins written durably with bare
// sqlite3 and sealed with the bare cipher, in one transaction: its seconds,
// negative when a step failed.
double sqliteFloorSeconds(int count) {
    bench::BenchDeviceFolder folder("commit-floor-");
    const auto path = folder.root / "floor.sqlite";
    const auto start = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=DELETE;"
                 "CREATE TABLE item(id INTEGER PRIMARY KEY, item_id TEXT, category TEXT, ord REAL, status INTEGER,"
                 " name BLOB);"
                 "CREATE TABLE field_value(id INTEGER PRIMARY KEY, item INTEGER, name TEXT, value BLOB);",
                 nullptr, nullptr, nullptr);
    unsigned char key[32];
    RAND_bytes(key, sizeof key);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    sqlite3_stmt* item = nullptr;
    sqlite3_stmt* field = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO item(item_id, category, ord, status, name) VALUES(?,?,?,1,?)", -1, &item,
                       nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO field_value(item, name, value) VALUES(?,?,?)", -1, &field, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const std::string id = "00000000-0000-4000-8000-" + std::string(12 - std::min<size_t>(12, n.size()), '0') + n;
        auto name = seal(ctx, key, "Account " + n);
        sqlite3_bind_text(item, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(item, 2, "BENCH", -1, SQLITE_STATIC);
        sqlite3_bind_double(item, 3, i);
        sqlite3_bind_blob(item, 4, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_step(item);
        sqlite3_reset(item);
        const sqlite3_int64 row = sqlite3_last_insert_rowid(db);
        const std::pair<const char*, std::string> values[] = {{"Username", "user" + n + "@example.org"},
                                                              {"Password", "pw-" + n + "-Tr0ub4dor&3"},
                                                              {"Url", "https://site" + n + ".example.org/login"},
                                                              {"addNote", "Note of account " + n}};
        for (const auto& [fieldName, text] : values) {
            auto sealed = seal(ctx, key, text);
            sqlite3_bind_int64(field, 1, row);
            sqlite3_bind_text(field, 2, fieldName, -1, SQLITE_STATIC);
            sqlite3_bind_blob(field, 3, sealed.data(), static_cast<int>(sealed.size()), SQLITE_TRANSIENT);
            sqlite3_step(field);
            sqlite3_reset(field);
        }
    }
    const bool committed = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_finalize(item);
    sqlite3_finalize(field);
    EVP_CIPHER_CTX_free(ctx);
    sqlite3_close(db);
    const double seconds = secondsSince(start);
    return committed ? seconds : -1.0;
}

void BM_FloorSQLiteOpenSSL(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    double seconds = 0.0;
    for (auto _ : state) {
        seconds = sqliteFloorSeconds(count);
        if (seconds < 0) state.SkipWithError("commit failed");
    }
    static std::vector<double> runs;
    floorSecondsPerItem = medianPerItem(runs, seconds, count);
    reportAgainstFloor(state, seconds, count);
}
BENCHMARK(BM_FloorSQLiteOpenSSL)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The size of the information file one committed web login writes.
std::uintmax_t webLoginInfoFileSize() {
    static const std::uintmax_t size = [] {
        auto device = webLoginDevice("info-size");
        auto items = device->makeWebLogins(1, 0);
        if (items.empty() || !items.front()->commitChangesWithChangeNotification(false)) return std::uintmax_t{0};
        const auto info = items.front()->urlForFileType(FileTypeItemInfo);
        std::error_code ec;
        const auto bytes = info ? fs::file_size(*info, ec) : 0;
        return ec ? std::uintmax_t{0} : bytes;
    }();
    return size;
}

// The second floor: the kernel's file work of the batch alone. As many files
// as the batch writes information files, of the same size, each in a folder
// of its own made for it (the batch's items are new), written the way the
// batch writes them.
void BM_FloorFileWork(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto size = webLoginInfoFileSize();
    if (size == 0) {
        state.SkipWithError("no information file");
        return;
    }
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<bench::BenchDeviceFolder>("commit-files-floor-");
        auto files = std::make_unique<bench::BenchFileWorkFloor>(folder->root, static_cast<size_t>(count),
                                                                 static_cast<size_t>(size), false);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!files->createAll(bench::BenchFileWorkFloor::kThreads)) state.SkipWithError("a file call failed");
        seconds = secondsSince(start);
        state.PauseTiming();
        files.reset();
        folder.reset();
        state.ResumeTiming();
    }
    static std::vector<double> runs;
    fileFloorSecondsPerItem = medianPerItem(runs, seconds, count);
    state.counters["s_per_10k_items"] = seconds / count * 10000.0;
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_FloorFileWork)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The third floor: the database's work of the batch in the store's own
// format. Before the clock, the web logins are committed by the batch into a
// store of their own, and the rows each chunk's save wrote there are read
// back; the floor then writes those rows (the same keys, columns and sizes,
// each sealed value sealed again) with bare sqlite3 into a copy of the store
// file as it was before that batch (the app's schema and indexes, none of
// the items), one transaction per chunk, as the batch saves them.
void BM_FloorStoredDatabase(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto chunk = static_cast<std::size_t>(state.range(1));
    bench::StoredInsertFloor floor;
    std::size_t transactions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<bench::BenchDeviceFolder>("commit-stored-floor-");
        const auto copy = folder->root / "stored-floor.sqlite";
        std::unique_ptr<bench::BenchStoreChanges> changes;
        {
            auto device = webLoginDevice("stored-floor-source");
            std::error_code ec;
            if (!fs::copy_file(device->local->dataBasePath(), copy, ec) || ec) {
                state.SkipWithError("the store file could not be copied");
                break;
            }
            changes = std::make_unique<bench::BenchStoreChanges>(device->local->dataBasePath());
            bool read = true;
            auto source = device->webLoginSource(count, 0);
            const bool committed = ItemBatchCommit::commitItemsFrom(
                source, false, [&](const ItemBatchCommit::Result&) { read = changes->take() && read; }, nullptr,
                chunk);
            source = nullptr;
            if (!committed || !read || !changes->take()) {
                state.SkipWithError("the batch's rows could not be read");
                break;
            }
        }
        transactions = changes->transactions().size();
        state.ResumeTiming();
        floor = bench::measureStoredInsertFloor(copy, *changes);
        state.PauseTiming();
        if (!floor.ok) state.SkipWithError("a write of the floor failed");
        changes.reset();
        folder.reset();
        state.ResumeTiming();
    }
    if (!floor.ok) return;
    static std::vector<double> runs;
    storedFloorSecondsPerItem = medianPerItem(runs, floor.seconds, count);
    state.counters["s_per_10k_items"] = floor.seconds / count * 10000.0;
    state.counters["transactions"] = static_cast<double>(transactions);
    state.counters["rows"] = static_cast<double>(floor.rows);
    state.counters["sealed_values"] = static_cast<double>(floor.sealedValues);
}
BENCHMARK(BM_FloorStoredDatabase)
    ->Args({10000, static_cast<int64_t>(ItemBatchCommit::kItemsPerChunk)})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The second argument is the number of items per chunk (the batch's own by
// default). With the third at 0, the items are made by the batch as it draws
// them (commitItemsFrom), so that its time and memory count them; at 1, they
// are made before the measure, as the floors' inputs are, and committed as a
// list (commitItems): the measure is the commit alone, and its memory counts
// the commit above the items made.
void BM_WebLoginsBatchCommit(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto chunk = static_cast<std::size_t>(state.range(1));
    const bool madeBefore = state.range(2) != 0;
    double seconds = 0.0;
    long batchPeakKiB = 0;
    size_t committed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto device = webLoginDevice("batch");
        std::vector<std::shared_ptr<ItemInterationController>> made;
        ItemBatchCommit::ItemSource source;
        if (madeBefore)
            made = device->makeWebLogins(count, 0);
        else
            source = device->webLoginSource(count, 0);
        // The process's base: the vault open, no item made yet (or every
        // item made, when they are made before the measure).
        const bool peakReset = bench::resetPeakResident();
        const long baseKiB = peakReset ? bench::currentResidentKiB() : peakResidentKiB();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        committed = 0;
        auto outcome = [&committed](const ItemBatchCommit::Result& part) { committed += part.committed.size(); };
        if (madeBefore) {
            ItemBatchCommit::Result result;
            const bool ok = ItemBatchCommit::commitItems(made, true, &result, nullptr, chunk);
            outcome(result);
            if (!ok) state.SkipWithError("batch commit failed");
        } else if (!ItemBatchCommit::commitItemsFrom(source, true, outcome, nullptr, chunk)) {
            state.SkipWithError("batch commit failed");
        }
        seconds = secondsSince(start);
        batchPeakKiB = bench::peakResidentSinceResetKiB() - baseKiB;
        state.PauseTiming();
        source = nullptr;  // its template and categories go before their store
        made.clear();
        device.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(committed);
    state.counters["commit_s"] = seconds;
    reportAgainstFloor(state, seconds, count);
    // Against both floors: the rows and values, and the information files.
    const double floors = floorSecondsPerItem + fileFloorSecondsPerItem;
    if (floorSecondsPerItem > 0 && fileFloorSecondsPerItem > 0) state.counters["x_floors"] = seconds / count / floors;
    // Against the stored-format database floor and the file floor.
    if (storedFloorSecondsPerItem > 0) {
        state.counters["stored_database_ms"] = storedFloorSecondsPerItem * count * 1000.0;
        if (fileFloorSecondsPerItem > 0)
            state.counters["x_full_floors"] =
                seconds / count / (storedFloorSecondsPerItem + fileFloorSecondsPerItem);
    }
    state.counters["peak_RSS_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
    // The whole batch above the open vault (making the items included when
    // the batch makes them).
    state.counters["batch_peak_above_open_vault_MiB"] = static_cast<double>(batchPeakKiB) / 1024.0;
}
BENCHMARK(BM_WebLoginsBatchCommit)
    ->Args({10000, static_cast<int64_t>(ItemBatchCommit::kItemsPerChunk), 0})
    ->Args({10000, static_cast<int64_t>(ItemBatchCommit::kItemsPerChunk), 1})
    ->Args({10000, 250, 0})
    ->Args({10000, 2500, 0})
    ->Args({10000, 10000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_WebLoginsOneByOne(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    double seconds = 0.0;
    int committed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto device = webLoginDevice("onebyone");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        committed = 0;
        device->makeWebLogins(count, 0, true, &committed);
        seconds = secondsSince(start);
        state.PauseTiming();
        device.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = committed;
    reportAgainstFloor(state, seconds, count);
}
BENCHMARK(BM_WebLoginsOneByOne)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- The batch beside its floor, alternated ----

// One round of the file floor in `form`: its seconds, negative when a call failed.
double fileFloorSeconds(int count, bench::BenchFileWorkFloor::DurableForm form) {
    const auto size = webLoginInfoFileSize();
    bench::BenchDeviceFolder folder("commit-files-floor-");
    bench::BenchFileWorkFloor files(folder.root, static_cast<size_t>(count), static_cast<size_t>(size), false);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = files.createAll(form, bench::BenchFileWorkFloor::kThreads, ItemBatchCommit::kItemsPerChunk);
    const double seconds = secondsSince(start);
    return ok ? seconds : -1.0;
}

// One round of the streamed batch making and committing `count` web logins:
// its seconds, negative when it failed.
double batchSeconds(int count) {
    auto device = webLoginDevice("batch-alternated");
    auto source = device->webLoginSource(count, 0);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = ItemBatchCommit::commitItemsFrom(source, true);
    const double seconds = secondsSince(start);
    source = nullptr;
    return ok ? seconds : -1.0;
}

// The C floor of the batch: the rows and values written with bare sqlite3
// (sqliteFloorSeconds) and the information files made durable in the
// cheapest of the forms that keep the batch's guarantee, each form measured
// in every round and the cheapest of that round taken. The floor and the
// batch run in turn, repeated; the median ratio is printed with each form's
// median and the machine's load.
void BM_WebLoginsBatchBesideFloor(benchmark::State& state) {
    using Form = bench::BenchFileWorkFloor::DurableForm;
    const int count = static_cast<int>(state.range(0));
    const int rounds = static_cast<int>(state.range(1));
    if (webLoginInfoFileSize() == 0) {
        state.SkipWithError("no information file");
        return;
    }
    constexpr Form kForms[] = {Form::SyncEachFile, Form::SyncEachFolder, Form::SyncFileSystem};
    std::map<Form, std::vector<double>> formRuns;
    std::vector<double> rowRuns;
    bool failed = false;
    bench::AlternatedFigures figures;
    for (auto _ : state) {
        figures = bench::BenchAlternated::run(
            rounds,
            [&] {
                const double rows = sqliteFloorSeconds(count);
                double cheapest = -1.0;
                for (const Form form : kForms) {
                    const double seconds = fileFloorSeconds(count, form);
                    failed = failed || seconds < 0 || rows < 0;
                    formRuns[form].push_back(seconds);
                    if (seconds >= 0 && (cheapest < 0 || seconds < cheapest)) cheapest = seconds;
                }
                rowRuns.push_back(rows);
                return rows + cheapest;
            },
            [&] {
                const double seconds = batchSeconds(count);
                failed = failed || seconds < 0;
                return seconds;
            });
    }
    if (failed) state.SkipWithError("a round failed");
    bench::BenchAlternated::report(state, figures);
    state.counters["rows_floor_ms"] = bench::BenchFloors::medianMsOf(rowRuns);
    for (const Form form : kForms)
        state.counters[std::string(bench::BenchFileWorkFloor::nameOf(form)) + "_ms"] =
            bench::BenchFloors::medianMsOf(formRuns[form]);
}
BENCHMARK(BM_WebLoginsBatchBesideFloor)->Args({10000, 3})->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Peak memory of the batch, each count in a fresh process ----

constexpr const char* kPeakMode = "--batch-peak";

// Run in a process of its own: the vault opened, then `count` web logins
// made and committed by the streamed batch; prints the peak resident memory
// above the open vault in KiB ("peak_above_open_vault_kib N"), -1 when the
// batch failed.
int measureBatchPeak(int count) {
    auto device = webLoginDevice("batch-peak");
    auto source = device->webLoginSource(count, 0);
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("RssAnon:", 0) == 0 || line.rfind("RssFile:", 0) == 0) std::printf("open vault %s\n", line.c_str());
    }
    const bool reset = bench::resetPeakResident();
    const long base = reset ? bench::currentResidentKiB() : peakResidentKiB();
    const bool ok = ItemBatchCommit::commitItemsFrom(source, true);
    const long peak = reset ? bench::peakResidentSinceResetKiB() : peakResidentKiB();
    std::printf("peak_above_open_vault_kib %ld\n", ok ? peak - base : -1L);
    // Where the resident memory is at the end: the heap's or the store file's mapped pages.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("RssAnon:", 0) == 0 || line.rfind("RssFile:", 0) == 0) std::printf("%s\n", line.c_str());
    return ok ? 0 : 1;
}

void BM_WebLoginsBatchPeakMemory(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<double> runs;
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            const long kib = bench::peakAboveOpenVaultInFreshProcessKiB(kPeakMode, count);
            if (kib < 0) {
                state.SkipWithError("the batch's process failed");
                return;
            }
            runs.push_back(static_cast<double>(kib) / 1024.0);
        }
    }
    state.counters["items"] = count;
    state.counters["peak_above_open_vault_MiB"] = bench::BenchFloors::medianOf(runs);
    state.counters["bound_MiB"] = 64;
    state.counters["load"] = bench::BenchAlternated::loadAverage();
}
BENCHMARK(BM_WebLoginsBatchPeakMemory)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == kPeakMode) return measureBatchPeak(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
