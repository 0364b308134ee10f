// The item-encryption upgrade of a store written by an earlier version:
// 10,000 web logins with 10 fields each, sealed with the old form of this
// device's data key, moved to the current form by the upgrade manager, beside
// its floor: the same values opened with the old form and sealed with the new
// one by the bare cipher in one loop.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSealedValues.h"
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
        properties.set(UpgradeManager::kCryptoV3UpgradeKey, platform::Value(false));
        UpgradeManager::savePropertyOfContext(*local, properties);
    }
    std::vector<std::shared_ptr<ItemInterationController>> items;
};

UpgradeDevice& device() {
    static UpgradeDevice shared;
    return shared;
}

void BM_ItemEncryptionUpgrade(benchmark::State& state) {
    auto& vault = device();
    for (auto _ : state) {
        state.PauseTiming();
        vault.markPending();
        state.ResumeTiming();
        if (!UpgradeManager::upgradeItemEncryptionToVersion3ForContext(vault.local))
            state.SkipWithError("the upgrade did not finish");
        state.PauseTiming();
        // Back to the old form for the next round.
        auto back = ItemReencryption::reencryptItems(vault.items, keySpan(kKey), keySpan(kOldForm));
        if (!back.succeeded()) state.SkipWithError("moving back failed");
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(vault.items.size());
}
BENCHMARK(BM_ItemEncryptionUpgrade)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor: every sealed value of the same items, opened with the old form
// and sealed with the new one.
void BM_ItemEncryptionUpgradeFloorBareCipher(benchmark::State& state) {
    auto& vault = device();
    std::vector<platform::Bytes> sealed = bench::sealedValues(vault.items);
    ItemEncryptionUpgrade::KeyForm newForm{};
    Crypto::formatDataKey(keySpan(kKey), newForm);
    for (auto _ : state) {
        for (auto& value : sealed) {
            platform::Bytes work = value;
            if (!Crypto::decryptWithBinaryKey(work, keySpan(kOldForm)) || !Crypto::encryptWithBinaryKey(work, newForm))
                state.SkipWithError("cipher failed");
            benchmark::DoNotOptimize(work.data());
        }
    }
    state.counters["values"] = static_cast<double>(sealed.size());
}
BENCHMARK(BM_ItemEncryptionUpgradeFloorBareCipher)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
