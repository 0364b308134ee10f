// The item model over a real local store and the seeded configuration store:
// 10,000 web-login items made from their template with 8 fields each
// (username, password, address, note and four custom fields), each committed
// to the database as the editor commits it, then every title and password
// read back decrypted by fresh controllers.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench/BenchVaultDevice.h"
#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "items/templates/ITEM+previewIC.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ITEM.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin;
using bench::peakResidentKiB;

constexpr int kItems = 10000;
constexpr int kCategories = 20;

// A device with kCategories empty categories.
struct BenchDevice : bench::BenchVaultDevice {
    BenchDevice() : BenchVaultDevice("items", bench::numberedCategories(kCategories)) {}
    int createItems() const { return createWebLogins(kItems, 4); }
};



void BM_CreateAndCommitItems(benchmark::State& state) {
    int committed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto device = std::make_unique<BenchDevice>();
        state.ResumeTiming();
        committed = device->createItems();
        state.PauseTiming();
        device.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = committed;
    state.counters["items_per_s"] = benchmark::Counter(committed, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_RSS_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
}
BENCHMARK(BM_CreateAndCommitItems)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadTitlesAndPasswords(benchmark::State& state) {
    BenchDevice device;
    if (device.createItems() != kItems) state.SkipWithError("not every item was committed");
    // Read from a store opened afresh, as after a launch.
    ContextManagement::resetSharedInstance();
    ContextManagement::sharedInstance()->startAllDB();
    auto store = ContextManagement::sharedInstance()->availableDefaultContext();
    size_t bytes = 0;
    size_t read = 0;
    for (auto _ : state) {
        auto items = ContextManagement::sharedInstance()->itemInContext(*store, nullptr, std::nullopt);
        bytes = 0;
        read = 0;
        for (const auto& record : *items) {
            auto item = ItemInterationController::initWithItem(record);
            auto title = item->title();
            auto password = item->getValueForFieldName("Password");
            if (title && password) ++read;
            bytes += title.value_or("").size() + password.value_or("").size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    if (read != static_cast<size_t>(kItems)) state.SkipWithError("not every item read back");
    state.counters["items"] = static_cast<double>(read);
    state.counters["items_per_s"] =
        benchmark::Counter(static_cast<double>(read), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_RSS_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
}
BENCHMARK(BM_ReadTitlesAndPasswords)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
