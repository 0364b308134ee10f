// The item-encryption upgrade of a store written by an earlier version:
// 10,000 web logins with 10 fields each, sealed with the old form of this
// device's data key, moved to the current form by the upgrade manager, beside
// its floors in the same run: the same values opened with the old form and
// sealed with the new one by the bare cipher in one loop, the same number of
// files of the same size replaced durably with bare system calls, and as many
// rows of the same sizes updated in one bare sqlite3 transaction. The upgrade
// measure's "x_floors" is its time over the file and database floors added
// up (the cipher runs under their waits); "x_cipher_files" is its time over
// the cipher and file floors.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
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
#include "items/ItemEncryptionUpgrade.h"
#include "items/ItemReencryption.h"
#include "shell/UpgradeManager.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"

namespace {

using namespace kestrin;

constexpr int kItems = 10000;
constexpr int kCustomFields = 6;

// A data key with a zero byte: its old form stops there, the current one does not.
const std::string kKey = std::string("ABC") + '\0' + "DEFGHIJKLMNOPQRSTUVWXYZ01234";
const std::string kOldForm = std::string("ABC") + std::string(29, '\0');

std::span<const uint8_t> keySpan(const std::string& key) {
    return {reinterpret_cast<const uint8_t*>(key.data()), key.size()};
}

void useKey(const std::string& key) {
    auto keys = std::make_shared<DataKeyFactory::KeyMap>();
    keys->emplace(CryptoHelper::getDeviceID(), SecureBytes::fromString(key));
    DataKeyFactory::sharedInstance()->setAvailableKeys(keys);
}

// One vault for both measures, its items sealed with the old form, made once
// and committed in one batch.
struct UpgradeDevice : bench::BenchVaultDevice {
    UpgradeDevice() : BenchVaultDevice("upgrade", bench::numberedCategories(10)) {
        useKey(kOldForm);
        if (!ItemBatchCommit::commitItems(makeWebLogins(kItems, kCustomFields), false))
            throw std::runtime_error("the vault could not be committed");
        for (const auto& category : categories())
            for (const auto& item : category->itemICInCategory()) items.push_back(item);
        useKey(kKey);
    }
    void markPending() const {
        platform::Value properties = UpgradeManager::propertyOfContext(*local);
        properties.set(ItemEncryptionUpgrade::kCryptoV3UpgradeKey, platform::Value(false));
        UpgradeManager::savePropertyOfContext(*local, properties);
    }
    std::vector<std::shared_ptr<ItemInterationController>> items;
};

UpgradeDevice& device() {
    static UpgradeDevice shared;
    return shared;
}

// The floors run first, the upgrade measure last, which reads their medians.
constexpr const char* kCipherFloor = "cipher";
constexpr const char* kFileFloor = "files";
constexpr const char* kDatabaseFloor = "database";
constexpr const char* kKeptFileFloor = "files_kept";
constexpr const char* kStoredDatabaseFloor = "database_stored";
constexpr const char* kReadDatabaseFloor = "database_read";
constexpr const char* kReadStoredDatabaseFloor = "database_stored_read";

// The floor: every sealed value of the same items, opened with the old form
// and sealed with the new one.
void BM_ItemEncryptionUpgradeFloorBareCipher(benchmark::State& state) {
    auto& vault = device();
    std::vector<platform::Bytes> sealed = bench::sealedValues(vault.items);
    ItemEncryptionUpgrade::KeyForm newForm{};
    Crypto::formatDataKey(keySpan(kKey), newForm);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (auto& value : sealed) {
            platform::Bytes work = value;
            if (!Crypto::decryptWithBinaryKey(work, keySpan(kOldForm)) || !Crypto::encryptWithBinaryKey(work, newForm))
                state.SkipWithError("cipher failed");
            benchmark::DoNotOptimize(work.data());
        }
        bench::BenchFloors::record(kCipherFloor, bench::BenchFloors::since(start));
    }
    state.counters["values"] = static_cast<double>(sealed.size());
}
BENCHMARK(BM_ItemEncryptionUpgradeFloorBareCipher)->Unit(benchmark::kMillisecond);

// The second floor: the kernel's file work alone. As many files as the items
// have information files, of the same size, replaced the way the upgrade
// replaces them (written, synced by as many threads, renamed, each folder synced).
void BM_ItemEncryptionUpgradeFloorFileWork(benchmark::State& state) {
    auto& vault = device();
    bench::measureInformationFilesFloor(state, vault.root, vault.items, kFileFloor);
}
BENCHMARK(BM_ItemEncryptionUpgradeFloorFileWork)->Unit(benchmark::kMillisecond)->Iterations(2);

// The file floor with what taking the run back requires: each file's previous
// content kept under a second name (a hard link) while the new one is put in
// place, and that name removed once every folder is synced.
void BM_ItemEncryptionUpgradeFloorFileWorkKeepingPrevious(benchmark::State& state) {
    auto& vault = device();
    bench::measureInformationFilesFloor(state, vault.root, vault.items, kKeptFileFloor, true);
}
BENCHMARK(BM_ItemEncryptionUpgradeFloorFileWorkKeepingPrevious)->Unit(benchmark::kMillisecond)->Iterations(2);

// The third floor: the database's work alone. As many rows as the items have
// sealed values, of the same sizes, each given a new value of the same size in
// one transaction of a bare sqlite3 file.
void BM_ItemEncryptionUpgradeFloorDatabase(benchmark::State& state) {
    auto& vault = device();
    bench::measureRowUpdateFloor(state, vault.root, bench::sealedValues(vault.items), kDatabaseFloor);
}
BENCHMARK(BM_ItemEncryptionUpgradeFloorDatabase)->Unit(benchmark::kMillisecond)->Iterations(2);

// The database floor in the store's own format: a copy of the store's file,
// each sealed column of the same rows given a new value of the same size in
// one bare sqlite3 transaction.
void BM_ItemEncryptionUpgradeFloorStoredRows(benchmark::State& state) {
    auto& vault = device();
    bench::measureStoredRowUpdateFloor(state, vault.local->dataBasePath(), vault.root,
                                       bench::storedSealedRows(vault.items), kStoredDatabaseFloor);
}
BENCHMARK(BM_ItemEncryptionUpgradeFloorStoredRows)->Unit(benchmark::kMillisecond)->Iterations(2);

// The two database floors with what a run must read before it seals anything
// anew: the old values themselves (one pass over their rows, and for the item
// rows the device whose key sealed them, which picks the key that opens them).
// Nothing else holds them: the cipher can only open what was read.
void BM_ItemEncryptionUpgradeFloorDatabaseReading(benchmark::State& state) {
    auto& vault = device();
    bench::measureRowUpdateFloor(state, vault.root, bench::sealedValues(vault.items), kReadDatabaseFloor, true);
}
BENCHMARK(BM_ItemEncryptionUpgradeFloorDatabaseReading)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ItemEncryptionUpgradeFloorStoredRowsReading(benchmark::State& state) {
    auto& vault = device();
    bench::measureStoredRowUpdateFloor(state, vault.local->dataBasePath(), vault.root,
                                       bench::storedSealedRows(vault.items), kReadStoredDatabaseFloor, true);
}
BENCHMARK(BM_ItemEncryptionUpgradeFloorStoredRowsReading)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ItemEncryptionUpgrade(benchmark::State& state) {
    auto& vault = device();
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        vault.markPending();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!UpgradeManager::upgradeItemEncryptionToVersion3ForContext(vault.local))
            state.SkipWithError("the upgrade did not finish");
        times.push_back(bench::BenchFloors::since(start));
        state.PauseTiming();
        // Back to the old form for the next round.
        auto back = ItemReencryption::reencryptItems(vault.items, keySpan(kKey), keySpan(kOldForm));
        if (!back.succeeded()) state.SkipWithError("moving back failed");
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(vault.items.size());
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
}
BENCHMARK(BM_ItemEncryptionUpgrade)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
