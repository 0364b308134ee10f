// Moving items to a new data key: 10,000 web logins with 10 fields each (no
// documents) re-encrypted through the item model (values re-sealed in a
// private context, rows stored in one transaction, information files
// rewritten durably), beside its floors in the same run: the same values
// decrypted and encrypted again with the bare cipher in one loop, the same
// number of files of the same size replaced durably with bare system calls,
// and as many rows of the same sizes updated in one bare sqlite3
// transaction. The item measure's "x_floors" is its time over the file and
// database floors added up (the cipher runs under their waits);
// "x_cipher_files" is its time over the cipher and file floors.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchInformationFilesFloor.h"
#include "bench/BenchRowUpdateFloor.h"
#include "bench/BenchFloors.h"
#include "bench/BenchSealedValues.h"
#include "bench/BenchStoredRowUpdateFloor.h"
#include "bench/BenchVaultDevice.h"
#include "crypto/NSMutableData+Crypto.h"
#include "items/ItemBatchCommit.h"
#include "items/ItemReencryption.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"

namespace {

using namespace kestrin;

constexpr int kItems = 10000;
// Username, password, address and note, and six custom fields.
constexpr int kCustomFields = 6;

std::span<const uint8_t> keySpan(const std::string& key) {
    return {reinterpret_cast<const uint8_t*>(key.data()), key.size()};
}

const std::string kFirstKey = "0123456789abcdef0123456789ABCDEF";
const std::string kSecondKey = "NEWKEYNEWKEYNEWKEYNEWKEYNEWKEY12";

// One vault for both measures, made once and committed in one batch (a
// commit per item would take minutes before anything is measured).
struct ReencryptionDevice : bench::BenchVaultDevice {
    ReencryptionDevice() : BenchVaultDevice("reencrypt", bench::numberedCategories(10)) {
        if (!ItemBatchCommit::commitItems(makeWebLogins(kItems, kCustomFields), false))
            throw std::runtime_error("the vault could not be committed");
        for (const auto& category : categories())
            for (const auto& item : category->itemICInCategory()) items.push_back(item);
    }
    std::vector<std::shared_ptr<ItemInterationController>> items;
};

ReencryptionDevice& device() {
    static ReencryptionDevice shared;
    return shared;
}

// The floors run first, the item measure last, which reads their medians.
constexpr const char* kCipherFloor = "cipher";
constexpr const char* kFileFloor = "files";
constexpr const char* kDatabaseFloor = "database";
constexpr const char* kKeptFileFloor = "files_kept";
constexpr const char* kStoredDatabaseFloor = "database_stored";
constexpr const char* kReadDatabaseFloor = "database_read";
constexpr const char* kReadStoredDatabaseFloor = "database_stored_read";

// The floor: every sealed value of the same items, opened and sealed again.
void BM_ReencryptFloorBareCipher(benchmark::State& state) {
    auto& vault = device();
    std::vector<platform::Bytes> sealed = bench::sealedValues(vault.items);
    // The item measure may have left the values under either key.
    std::string from = kFirstKey, to = kSecondKey;
    if (!sealed.empty()) {
        platform::Bytes probe = sealed.front();
        if (!Crypto::decryptWithBinaryKey(probe, keySpan(from))) std::swap(from, to);
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (auto& value : sealed) {
            platform::Bytes work = value;
            if (!Crypto::decryptWithBinaryKey(work, keySpan(from)) || !Crypto::encryptWithBinaryKey(work, keySpan(to)))
                state.SkipWithError("cipher failed");
            benchmark::DoNotOptimize(work.data());
        }
        bench::BenchFloors::record(kCipherFloor, bench::BenchFloors::since(start));
    }
    state.counters["values"] = static_cast<double>(sealed.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sealed.size()));
}
BENCHMARK(BM_ReencryptFloorBareCipher)->Unit(benchmark::kMillisecond);

// The second floor: the kernel's file work alone. As many files as the items
// have information files, of the same size, replaced the way the batch
// replaces them (written, synced by as many threads, renamed, each folder synced).
void BM_ReencryptFloorFileWork(benchmark::State& state) {
    auto& vault = device();
    bench::measureInformationFilesFloor(state, vault.root, vault.items, kFileFloor);
}
BENCHMARK(BM_ReencryptFloorFileWork)->Unit(benchmark::kMillisecond)->Iterations(2);

// The file floor with what taking the run back requires: each file's previous
// content kept under a second name (a hard link) while the new one is put in
// place, and that name removed once every folder is synced.
void BM_ReencryptFloorFileWorkKeepingPrevious(benchmark::State& state) {
    auto& vault = device();
    bench::measureInformationFilesFloor(state, vault.root, vault.items, kKeptFileFloor, true);
}
BENCHMARK(BM_ReencryptFloorFileWorkKeepingPrevious)->Unit(benchmark::kMillisecond)->Iterations(2);

// The third floor: the database's work alone. As many rows as the items have
// sealed values, of the same sizes, each given a new value of the same size in
// one transaction of a bare sqlite3 file.
void BM_ReencryptFloorDatabase(benchmark::State& state) {
    auto& vault = device();
    bench::measureRowUpdateFloor(state, vault.root, bench::sealedValues(vault.items), kDatabaseFloor);
}
BENCHMARK(BM_ReencryptFloorDatabase)->Unit(benchmark::kMillisecond)->Iterations(2);

// The database floor in the store's own format: a copy of the store's file,
// each sealed column of the same rows given a new value of the same size in
// one bare sqlite3 transaction.
void BM_ReencryptFloorStoredRows(benchmark::State& state) {
    auto& vault = device();
    bench::measureStoredRowUpdateFloor(state, vault.local->dataBasePath(), vault.root,
                                       bench::storedSealedRows(vault.items), kStoredDatabaseFloor);
}
BENCHMARK(BM_ReencryptFloorStoredRows)->Unit(benchmark::kMillisecond)->Iterations(2);

// The two database floors with what a run must read before it seals anything
// anew: the old values themselves (one pass over their rows, and for the item
// rows the device whose key sealed them, which picks the key that opens them).
// Nothing else holds them: the cipher can only open what was read.
void BM_ReencryptFloorDatabaseReading(benchmark::State& state) {
    auto& vault = device();
    bench::measureRowUpdateFloor(state, vault.root, bench::sealedValues(vault.items), kReadDatabaseFloor, true);
}
BENCHMARK(BM_ReencryptFloorDatabaseReading)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReencryptFloorStoredRowsReading(benchmark::State& state) {
    auto& vault = device();
    bench::measureStoredRowUpdateFloor(state, vault.local->dataBasePath(), vault.root,
                                       bench::storedSealedRows(vault.items), kReadStoredDatabaseFloor, true);
}
BENCHMARK(BM_ReencryptFloorStoredRowsReading)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReencryptItems(benchmark::State& state) {
    auto& vault = device();
    bool forward = true;
    size_t moved = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const auto& from = forward ? kFirstKey : kSecondKey;
        const auto& to = forward ? kSecondKey : kFirstKey;
        const auto start = std::chrono::steady_clock::now();
        auto outcome = ItemReencryption::reencryptItems(vault.items, keySpan(from), keySpan(to));
        times.push_back(bench::BenchFloors::since(start));
        if (!outcome.succeeded())
            state.SkipWithError(("re-encryption failed: " + outcome.error.localizedDescription()).c_str());
        moved = outcome.reencrypted;
        forward = !forward;
    }
    state.counters["items"] = static_cast<double>(moved);
    // The measure's median as a multiple of the file and database floors added up
    // (their medians in this run): the cipher runs under their waits. The
    // cipher and file floors added up are given too, and "x_full_floors": the
    // time over the database floor in the store's own format and the file
    // floor that keeps the previous contents (the work the crash guarantee
    // requires). "x_read_floors" and "x_full_read_floors" are the same with
    // the database floors that also read the old values.
    // The measure's median is taken as the floors' are (the mean of the
    // middle two of an even count), so that both sides report one statistic.
    if (!times.empty()) {
        const double median = bench::BenchFloors::medianOf(times);
        state.counters["x_floors"] = bench::BenchFloors::multipleOf(median, {kFileFloor, kDatabaseFloor});
        state.counters["x_cipher_files"] = bench::BenchFloors::multipleOf(median, {kCipherFloor, kFileFloor});
        state.counters["x_full_floors"] = bench::BenchFloors::multipleOf(median, {kKeptFileFloor, kStoredDatabaseFloor});
        state.counters["x_read_floors"] = bench::BenchFloors::multipleOf(median, {kFileFloor, kReadDatabaseFloor});
        state.counters["x_full_read_floors"] =
            bench::BenchFloors::multipleOf(median, {kKeptFileFloor, kReadStoredDatabaseFloor});
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * moved));
}
BENCHMARK(BM_ReencryptItems)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
