// Opening a vault and searching it: web-login items with 10 encrypted fields
// each (username, password, address, note and six custom fields) are made
// once per size; each iteration then opens the vault as after a launch
// (stores, key file, master-key derivation, data key) and searches every item
// of the "All" view for a plain word over titles and field values, then with
// a "kind:" filter. Beside it, the floor: the item rows' sealed titles and
// file names and the field value rows read with the bare SQLite API, their
// sealed values decrypted with bare AES-256-CBC, the plain word matched in
// the clear bytes; and the open with the plain word's search and the floor
// run in turn, repeated, for the median of their ratios.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/BenchAlternated.h"
#include "bench/BenchVaultDevice.h"
#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemBatchCommit.h"
#include "items/ItemInterationController.h"
#include "items/SearchManager.h"
#include "items/templates/ITEM+previewIC.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ITEM.h"
#include "store/Vault.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin;
using bench::peakResidentKiB;

constexpr int kCategories = 20;
// Items made through the item model and committed in batches, as an import
// would; beyond this many, the rows of the made items are copied in SQL,
// which gives the same rows to read.
constexpr int kCommittedAtMost = 10000;
constexpr int kCommitBatch = 1000;

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
struct FinalizeStatement {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

Statement prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return nullptr;
    return Statement(st);
}

// The columns of a table other than its key, quoted.
std::vector<std::string> columnsOf(sqlite3* db, const std::string& table) {
    std::vector<std::string> out;
    auto st = prepare(db, "PRAGMA table_info(\"" + table + "\")");
    while (st && sqlite3_step(st.get()) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
        if (name != "Z_PK") out.push_back("\"" + name + "\"");
    }
    return out;
}

std::string joined(const std::vector<std::string>& names, const std::string& replaced, const std::string& by) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + (n == replaced ? by : n);
    return out;
}

// Copies the first `made` items (with their field values, field definitions
// and sections) until the vault holds `wanted` items; copies get an item
// identifier of their own. False when a statement failed.
bool copyItems(const fs::path& database, int made, int wanted) {
    sqlite3* raw = nullptr;
    if (sqlite3_open(database.c_str(), &raw) != SQLITE_OK) return false;
    Database db(raw);
    const auto itemColumns = columnsOf(db.get(), "ITEM");
    const std::vector<std::pair<std::string, std::string>> owned = {
        {"FIELD_VALUE", "\"ITEM\""}, {"ITEM_FIELD", "\"ITEM_REL\""}, {"FIELD_SECTION", "\"ITEM\""}};
    std::vector<Statement> copyOwned;
    for (const auto& [table, column] : owned) {
        const auto columns = columnsOf(db.get(), table);
        copyOwned.push_back(prepare(db.get(), "INSERT INTO \"" + table + "\" (" + joined(columns, "", "") +
                                                  ") SELECT " + joined(columns, column, "?1") + " FROM \"" +
                                                  table + "\" WHERE " + column + " = ?2 ORDER BY Z_PK"));
        if (!copyOwned.back()) return false;
    }
    auto copyItem = prepare(db.get(), "INSERT INTO \"ITEM\" (" + joined(itemColumns, "", "") + ") SELECT " +
                                          joined(itemColumns, "\"ITEM_ID\"", "\"ITEM_ID\" || '-' || ?2") +
                                          " FROM \"ITEM\" WHERE Z_PK = ?1");
    auto sources = prepare(db.get(), "SELECT Z_PK FROM \"ITEM\" WHERE \"CAT_NAME\" IS NOT NULL ORDER BY Z_PK");
    if (!copyItem || !sources) return false;
    std::vector<int64_t> keys;
    while (sqlite3_step(sources.get()) == SQLITE_ROW) keys.push_back(sqlite3_column_int64(sources.get(), 0));
    if (static_cast<int>(keys.size()) < made || keys.empty()) return false;
    sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr);
    for (int n = made; n < wanted; ++n) {
        const int64_t source = keys[static_cast<size_t>(n % made)];
        sqlite3_reset(copyItem.get());
        sqlite3_bind_int64(copyItem.get(), 1, source);
        sqlite3_bind_int(copyItem.get(), 2, n);
        if (sqlite3_step(copyItem.get()) != SQLITE_DONE) return false;
        const int64_t copy = sqlite3_last_insert_rowid(db.get());
        for (auto& st : copyOwned) {
            sqlite3_reset(st.get());
            sqlite3_bind_int64(st.get(), 1, copy);
            sqlite3_bind_int64(st.get(), 2, source);
            if (sqlite3_step(st.get()) != SQLITE_DONE) return false;
        }
    }
    return sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A device with kCategories categories and `items` web logins.
struct BenchDevice : bench::BenchVaultDevice {
    explicit BenchDevice(int items)
        : BenchVaultDevice("search", bench::numberedCategories(kCategories)), items(items) {
        const int wanted = std::min(items, kCommittedAtMost);
        int committed = 0;
        for (int made = 0; made < wanted; made += kCommitBatch) {
            ItemBatchCommit::Result result;
            (void)ItemBatchCommit::commitItems(makeWebLogins(std::min(kCommitBatch, wanted - made), 6), false, &result);
            committed += static_cast<int>(result.committed.size());
        }
        ok = committed == wanted && (items <= committed || copyItems(local->dataBasePath(), committed, items));
        // The made items' memory goes back to the system: the loop's peak is
        // that of the open and the searches, not of the batches made here.
        malloc_trim(0);
    }
    int items;
    bool ok = false;
};

// One device at a time (a device is the process's home folder): the
// benchmarks of one size share it.
std::unique_ptr<BenchDevice>& sharedDevice() {
    static std::unique_ptr<BenchDevice> device;
    return device;
}
BenchDevice& deviceWith(int items) {
    auto& device = sharedDevice();
    if (!device || device->items != items) {
        device.reset();
        device = std::make_unique<BenchDevice>(items);
    }
    return *device;
}

size_t search(const std::string& text, const SearchManager::ItemICs& items) {
    size_t found = 0;
    static int caller;
    SearchManager::sharedInstance()->newSearchWithTermInFullresultFromIdRefreshUI(
        text, items, &caller, [&found](auto result) { found = result ? result->size() : 0; });
    return found;
}

// The resident file-backed pages of the process (its program and the files
// it maps), in KiB; 0 where the kernel does not tell it.
// A line of the process's status in KiB (RssFile:, RssAnon: ...); 0 where the kernel does not tell it.
long residentKiB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return 0;
}
long fileResidentKiB() { return residentKiB("RssFile:"); }

void BM_OpenAndSearch(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    BenchDevice& device = deviceWith(items);
    if (!device.ok) state.SkipWithError("not every item was made");
    size_t plain = 0, kind = 0;
    bench::resetPeakResident();
    const long before = bench::peakResidentSinceResetKiB();
    const long mappedBefore = fileResidentKiB();
    long mapped = 0;
    // Where the first iteration's peak is reached: after the open (the list
    // of all items made) or in the searches.
    long openedPeak = -1, searchedPeak = -1;
    // The first iteration's mapped file pages and heap once the list was made.
    const long anonymousBefore = residentKiB("RssAnon:");
    long openedMapped = 0, openedAnonymous = 0;
    // The first iteration's heap in use once the list was made, and once the
    // plain word was searched: what the search keeps for the next, narrower one.
    size_t openedHeap = 0, searchedHeap = 0;
    auto heapInUse = [] {
        const struct mallinfo2 heap = mallinfo2();
        return heap.uordblks + heap.hblkhd;
    };
    for (auto _ : state) {
        // Open as after a launch: the stores, the key file and the key derivation.
        ContextManagement::resetSharedInstance();
        ContextManagement::sharedInstance()->startAllDB();
        auto store = ContextManagement::sharedInstance()->availableDefaultContext();
        store->loadContextMasterKeyInMemoryWithUserPassword(std::string("2468"));
        auto all = CategoryInteractionController::CategoryInteractionControllerSmartView(
                       CategoryInteractionController::kAllCards)
                       ->itemICInCategory();
        if (openedPeak < 0) {
            openedPeak = bench::peakResidentSinceResetKiB();
            openedMapped = fileResidentKiB() - mappedBefore;
            openedAnonymous = residentKiB("RssAnon:") - anonymousBefore;
            openedHeap = heapInUse();
        }
        plain = search("example", all);
        if (searchedPeak < 0) {
            searchedPeak = bench::peakResidentSinceResetKiB();
            searchedHeap = heapInUse();
        }
        kind = search("kind:pdf", all);
        // The store's file pages read through its memory map count in the
        // resident memory until the store closes (the next open).
        mapped = std::max(mapped, fileResidentKiB() - mappedBefore);
    }
    if (plain != static_cast<size_t>(items)) state.SkipWithError("the plain word did not find every item");
    state.counters["items"] = static_cast<double>(items);
    state.counters["plain_hits"] = static_cast<double>(plain);
    state.counters["kind_hits"] = static_cast<double>(kind);
    state.counters["peak_RSS_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
    // The peak while the iterations ran, making the items excluded.
    state.counters["loop_peak_RSS_MiB"] = static_cast<double>(bench::peakResidentSinceResetKiB()) / 1024.0;
    state.counters["loop_peak_growth_MiB"] =
        static_cast<double>(bench::peakResidentSinceResetKiB() - before) / 1024.0;
    // The first iteration's peak growth once the list was made, and once the plain word was searched.
    state.counters["first_open_peak_growth_MiB"] = static_cast<double>(openedPeak - before) / 1024.0;
    state.counters["first_search_peak_growth_MiB"] = static_cast<double>(searchedPeak - before) / 1024.0;
    // The same per item: the loop's peak, the list's part of it, and the heap the search keeps.
    state.counters["loop_peak_growth_KiB_per_item"] =
        static_cast<double>(bench::peakResidentSinceResetKiB() - before) / items;
    state.counters["first_open_peak_growth_KiB_per_item"] = static_cast<double>(openedPeak - before) / items;
    state.counters["search_kept_B_per_item"] =
        (static_cast<double>(searchedHeap) - static_cast<double>(openedHeap)) / items;
    state.counters["first_open_mapped_file_MiB"] = static_cast<double>(openedMapped) / 1024.0;
    state.counters["first_open_anonymous_MiB"] = static_cast<double>(openedAnonymous) / 1024.0;
    // Of which, at most: pages of the store's file, mapped (clean, shared with the page cache).
    state.counters["loop_mapped_file_MiB"] = static_cast<double>(mapped) / 1024.0;
}

// AES-256-CBC with a zero IV and PKCS#7, the key set up once.
class BareDecryptor {
public:
    explicit BareDecryptor(const SecureBytes& key) : context_(EVP_CIPHER_CTX_new()) {
        ok_ = context_ && key.size() == 32 &&
              EVP_DecryptInit_ex(context_, EVP_aes_256_cbc(), nullptr, key.data(), nullptr) == 1;
    }
    ~BareDecryptor() { EVP_CIPHER_CTX_free(context_); }
    BareDecryptor(const BareDecryptor&) = delete;
    BareDecryptor& operator=(const BareDecryptor&) = delete;
    bool ok() const { return ok_; }
    // The clear bytes of `sealed` into `clear`; false when it does not decrypt.
    bool decrypt(const uint8_t* sealed, int length, std::vector<uint8_t>& clear) {
        static const uint8_t zero[16] = {};
        clear.resize(static_cast<size_t>(length) + 16);
        int n = 0, last = 0;
        if (EVP_DecryptInit_ex(context_, nullptr, nullptr, nullptr, zero) != 1 ||
            EVP_DecryptUpdate(context_, clear.data(), &n, sealed, length) != 1 ||
            EVP_DecryptFinal_ex(context_, clear.data() + n, &last) != 1)
            return false;
        clear.resize(static_cast<size_t>(n + last));
        return true;
    }

private:
    EVP_CIPHER_CTX* context_;
    bool ok_ = false;
};

bool contains(const std::vector<uint8_t>& clear, const char* word) {
    return memmem(clear.data(), clear.size(), word, std::strlen(word)) != nullptr;
}

// What one pass of the floor found: the items holding the plain word, and
// the items with a file.
struct FloorFound {
    size_t hits = 0;
    size_t kinds = 0;
};

// The least a search of the stored format asks: the item rows' sealed
// titles and file names read in the list's order, each title opened and
// matched; the field value rows read and their sealed values opened and
// matched.
FloorFound searchRawStore(const fs::path& database, BareDecryptor& cipher, std::vector<uint8_t>& clear) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Database db(raw);
    std::unordered_set<int64_t> found;
    FloorFound out;
    auto rows = prepare(db.get(),
                        "SELECT \"ENC_ITEM_NAME\", \"ENC_FILE_NAME\", Z_PK FROM \"ITEM\" WHERE \"CAT_NAME\" "
                        "IS NOT NULL ORDER BY \"ORDER\"");
    while (rows && sqlite3_step(rows.get()) == SQLITE_ROW) {
        const auto* sealed = static_cast<const uint8_t*>(sqlite3_column_blob(rows.get(), 0));
        const int length = sqlite3_column_bytes(rows.get(), 0);
        if (sealed && cipher.decrypt(sealed, length, clear) && contains(clear, "example"))
            found.insert(sqlite3_column_int64(rows.get(), 2));
        if (sqlite3_column_type(rows.get(), 1) != SQLITE_NULL) ++out.kinds;
    }
    auto fields = prepare(db.get(), "SELECT \"ENC_STRING_CONTENT\", \"ITEM\" FROM \"FIELD_VALUE\" ORDER BY Z_PK");
    while (fields && sqlite3_step(fields.get()) == SQLITE_ROW) {
        const auto* sealed = static_cast<const uint8_t*>(sqlite3_column_blob(fields.get(), 0));
        const int length = sqlite3_column_bytes(fields.get(), 0);
        if (sealed && cipher.decrypt(sealed, length, clear) && contains(clear, "example"))
            found.insert(sqlite3_column_int64(fields.get(), 1));
    }
    out.hits = found.size();
    return out;
}

// The device of the benchmark's size, its store's file and the floor's
// cipher with the device's data key.
struct FloorSetup {
    explicit FloorSetup(benchmark::State& state)
        : items(static_cast<int>(state.range(0))),
          device(deviceWith(items)),
          database(device.local->dataBasePath()),
          key(Vault::app()->dataKeys()->getDataKeyForDevice(CryptoHelper::getDeviceID())),
          cipher(key ? *key : SecureBytes()) {
        if (!device.ok) state.SkipWithError("not every item was made");
        if (!key) state.SkipWithError("no data key");
        if (!cipher.ok()) state.SkipWithError("no cipher");
    }
    int items;
    BenchDevice& device;
    fs::path database;
    std::optional<SecureBytes> key;
    BareDecryptor cipher;
};

void BM_RawSQLiteFloor(benchmark::State& state) {
    FloorSetup setup(state);
    const int items = setup.items;
    FloorFound found;
    std::vector<uint8_t> clear;
    for (auto _ : state) found = searchRawStore(setup.database, setup.cipher, clear);
    if (found.hits != static_cast<size_t>(items)) state.SkipWithError("the plain word did not find every item");
    state.counters["items"] = static_cast<double>(items);
    state.counters["plain_hits"] = static_cast<double>(found.hits);
    state.counters["kind_hits"] = static_cast<double>(found.kinds);
}

// The open and search of BM_OpenAndSearch and the floor's pass, in turn,
// repeated: the medians of each and of their ratios, with the machine's load.
void BM_OpenAndSearchBesideFloor(benchmark::State& state) {
    FloorSetup setup(state);
    const int items = setup.items;
    std::vector<uint8_t> clear;
    size_t plain = 0, floorHits = 0;
    auto seconds = [](auto&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        const auto figures = bench::BenchAlternated::run(
            static_cast<int>(state.range(1)),
            [&] { return seconds([&] { floorHits = searchRawStore(setup.database, setup.cipher, clear).hits; }); },
            [&] {
                return seconds([&] {
                    ContextManagement::resetSharedInstance();
                    ContextManagement::sharedInstance()->startAllDB();
                    auto store = ContextManagement::sharedInstance()->availableDefaultContext();
                    store->loadContextMasterKeyInMemoryWithUserPassword(std::string("2468"));
                    plain = search("example", CategoryInteractionController::CategoryInteractionControllerSmartView(
                                                  CategoryInteractionController::kAllCards)
                                                  ->itemICInCategory());
                });
            });
        bench::BenchAlternated::report(state, figures);
    }
    if (plain != static_cast<size_t>(items) || floorHits != static_cast<size_t>(items))
        state.SkipWithError("the plain word did not find every item");
    state.counters["items"] = static_cast<double>(items);
}

void BM_SearchPlainWordOnly(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    BenchDevice& device = deviceWith(items);
    if (!device.ok) state.SkipWithError("not every item was made");
    auto all = CategoryInteractionController::CategoryInteractionControllerSmartView(
                   CategoryInteractionController::kAllCards)
                   ->itemICInCategory();
    for (auto _ : state) benchmark::DoNotOptimize(search("example", all));
}

// Item counts given before the benchmark's own flags ("bench_search 1000
// 100000 --benchmark_filter=..."); without any, 1,000, 10,000 and 100,000.
// Answers an empty list when a count is not a whole number from 1 to 10,000,000.
std::vector<int> itemCounts(int& argc, char** argv) {
    std::vector<int> counts;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.empty() || arg[0] == '-') {
            argv[kept++] = argv[i];
            continue;
        }
        char* end = nullptr;
        const long count = std::strtol(arg.c_str(), &end, 10);
        if (*end != '\0' || count < 1 || count > 10000000) return {};
        counts.push_back(static_cast<int>(count));
    }
    argc = kept;
    if (counts.empty()) counts = {1000, 10000, 100000};
    std::sort(counts.begin(), counts.end());
    return counts;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<int> counts = itemCounts(argc, argv);
    if (counts.empty()) {
        std::fprintf(stderr, "usage: bench_search [item count ...] [benchmark flags]\n");
        return 1;
    }
    // Sizes in ascending order, each size's benchmarks together: a device is
    // made once per size, and the process's peak grows with the size.
    for (int items : counts) {
        benchmark::RegisterBenchmark("BM_OpenAndSearch", BM_OpenAndSearch)
            ->Arg(items)
            ->ArgName("items")
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
        benchmark::RegisterBenchmark("BM_RawSQLiteFloor", BM_RawSQLiteFloor)
            ->Arg(items)
            ->ArgName("items")
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
        // Arguments: the items, the alternated rounds.
        benchmark::RegisterBenchmark("BM_OpenAndSearchBesideFloor", BM_OpenAndSearchBesideFloor)
            ->Args({items, 7})
            ->ArgNames({"items", "rounds"})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        if (items == 10000)
            benchmark::RegisterBenchmark("BM_SearchPlainWordOnly", BM_SearchPlainWordOnly)
                ->Arg(items)
                ->ArgName("items")
                ->Unit(benchmark::kMillisecond)
                ->Iterations(10);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    sharedDevice().reset();
    benchmark::Shutdown();
    return 0;
}
