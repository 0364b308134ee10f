// The item-encryption upgrade of a store written by an earlier version:
// 10,000 web logins with 10 fields each, sealed with the old form of this
// device's data key, moved to the current form by the upgrade manager, each
// round beside a round of its floors: the same values opened with the old
// form and sealed with the new one by the bare cipher in one loop, the same
// number of files of the same size replaced durably with bare system calls,
// and the same values given new contents in one bare sqlite3 transaction
// (bench/BenchSealedRewriteFloors.h). "x_floor" is the median of the
// per-round ratios to the work the stored formats and the crash guarantee
// require: the store's rows read and rewritten, the files replaced keeping
// their previous contents.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchAlternated.h"
#include "bench/BenchFloors.h"
#include "bench/BenchSealedRewriteFloors.h"
#include "bench/BenchSealedValues.h"
#include "bench/BenchVaultDevice.h"
#include "crypto/NSMutableData+Crypto.h"
#include "items/ItemBatchCommit.h"
#include "items/ItemEncryptionUpgrade.h"
#include "items/ItemReencryption.h"
#include "shell/UpgradeManager.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "store/Vault.h"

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
    Vault::app()->dataKeys()->setAvailableKeys(keys);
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

// An upgrade of every item and a round of the floors, in turn.
void BM_ItemEncryptionUpgradeBesideFloors(benchmark::State& state) {
    auto& vault = device();
    const std::vector<platform::Bytes> sealed = bench::sealedValues(vault.items);
    ItemEncryptionUpgrade::KeyForm newForm{};
    Crypto::formatDataKey(keySpan(kKey), newForm);
    bench::BenchSealedRewriteFloors floors(vault.root, vault.local->dataBasePath(), vault.items, [&] {
        bool ok = true;
        for (const auto& value : sealed) {
            platform::Bytes work = value;
            ok = Crypto::decryptWithBinaryKey(work, keySpan(kOldForm)) && Crypto::encryptWithBinaryKey(work, newForm) &&
                 ok;
            benchmark::DoNotOptimize(work.data());
        }
        return ok;
    });
    if (!floors.ready()) return state.SkipWithError("no information file");
    const char* failure = nullptr;
    std::vector<double> measures;
    for (auto _ : state) {
        const auto figures = bench::BenchAlternated::run(
            static_cast<int>(state.range(0)),
            [&] { return floors.round(); },
            [&] {
                vault.markPending();
                const auto start = std::chrono::steady_clock::now();
                if (!UpgradeManager::upgradeItemEncryptionToVersion3ForContext(vault.local) && !failure)
                    failure = "the upgrade did not finish";
                measures.push_back(bench::BenchFloors::since(start));
                // Back to the old form for the next round (not timed).
                auto back = ItemReencryption::reencryptItems(vault.items, keySpan(kKey), keySpan(kOldForm));
                if (!back.succeeded() && !failure) failure = "moving back failed";
                return measures.back();
            });
        bench::BenchAlternated::report(state, figures);
    }
    floors.report(state, measures);
    state.counters["items"] = static_cast<double>(vault.items.size());
    if (floors.failed()) state.SkipWithError("a floor failed");
    if (failure) state.SkipWithError(failure);
}
BENCHMARK(BM_ItemEncryptionUpgradeBesideFloors)
    ->Arg(3)
    ->ArgName("rounds")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
