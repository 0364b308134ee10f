// Moving items to a new data key: 10,000 web logins with 10 fields each (no
// documents) re-encrypted through the item model (values re-sealed in a
// private context, rows stored in one transaction, information files
// rewritten durably), each round beside a round of its floors: the same
// values decrypted and encrypted again with the bare cipher in one loop, the
// same number of files of the same size replaced durably with bare system
// calls, and the same values given new contents in one bare sqlite3
// transaction (bench/BenchSealedRewriteFloors.h). "x_floor" is the median of
// the per-round ratios to the work the stored formats and the crash
// guarantee require: the store's rows read and rewritten, the files replaced
// keeping their previous contents.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// A run moving every item to the other key and a round of the floors, in turn.
void BM_ReencryptItemsBesideFloors(benchmark::State& state) {
    auto& vault = device();
    const std::vector<platform::Bytes> sealed = bench::sealedValues(vault.items);
    // The cipher floor opens each value as it was read here (under the first
    // key) and seals it with the second.
    bench::BenchSealedRewriteFloors floors(vault.root, vault.local->dataBasePath(), vault.items, [&sealed] {
        bool ok = true;
        for (const auto& value : sealed) {
            platform::Bytes work = value;
            ok = Crypto::decryptWithBinaryKey(work, keySpan(kFirstKey)) &&
                 Crypto::encryptWithBinaryKey(work, keySpan(kSecondKey)) && ok;
            benchmark::DoNotOptimize(work.data());
        }
        return ok;
    });
    if (!floors.ready()) return state.SkipWithError("no information file");
    std::string failure;
    size_t moved = 0;
    std::vector<double> measures;
    bool forward = true;
    for (auto _ : state) {
        const auto figures = bench::BenchAlternated::run(
            static_cast<int>(state.range(0)),
            [&] { return floors.round(); },
            [&] {
                const auto& from = forward ? kFirstKey : kSecondKey;
                const auto& to = forward ? kSecondKey : kFirstKey;
                const auto start = std::chrono::steady_clock::now();
                auto outcome = ItemReencryption::reencryptItems(vault.items, keySpan(from), keySpan(to));
                measures.push_back(bench::BenchFloors::since(start));
                if (!outcome.succeeded() && failure.empty())
                    failure = "re-encryption failed: " + outcome.error.localizedDescription();
                moved = outcome.reencrypted;
                forward = !forward;
                return measures.back();
            });
        bench::BenchAlternated::report(state, figures);
    }
    floors.report(state, measures);
    state.counters["items"] = static_cast<double>(moved);
    if (floors.failed()) state.SkipWithError("a floor failed");
    if (!failure.empty()) state.SkipWithError(failure.c_str());
}
BENCHMARK(BM_ReencryptItemsBesideFloors)
    ->Arg(3)
    ->ArgName("rounds")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
