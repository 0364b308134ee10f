// Opening a vault and searching it: 10,000 web-login items with 10 encrypted
// fields each (username, password, address, note and six custom fields) are
// made once; each iteration then opens the vault as after a launch (stores,
// key file, master-key derivation, data key) and searches every item of the
// "All" view for a plain word over titles and field values, then with a
// "kind:" filter.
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

namespace {

namespace fs = std::filesystem;
using namespace kestrin;
using bench::peakResidentKiB;

constexpr int kItems = 10000;
constexpr int kCategories = 20;

// A device with kCategories empty categories.
struct BenchDevice : bench::BenchVaultDevice {
    BenchDevice() : BenchVaultDevice("search", bench::numberedCategories(kCategories)) {}
    int createItems() const { return createWebLogins(kItems, 6); }
};



size_t search(const std::string& text, const SearchManager::ItemICs& items) {
    size_t found = 0;
    static int caller;
    SearchManager::sharedInstance()->newSearchWithTermInFullresultFromIdRefreshUI(
        text, items, &caller, [&found](auto result) { found = result ? result->size() : 0; });
    return found;
}

void BM_OpenAndSearch(benchmark::State& state) {
    BenchDevice device;
    if (device.createItems() != kItems) state.SkipWithError("not every item was committed");
    size_t plain = 0, kind = 0;
    for (auto _ : state) {
        // Open as after a launch: the stores, the key file and the key derivation.
        ContextManagement::resetSharedInstance();
        ContextManagement::sharedInstance()->startAllDB();
        auto store = ContextManagement::sharedInstance()->availableDefaultContext();
        store->loadContextMasterKeyInMemoryWithUserPassword(std::string("2468"));
        auto all = CategoryInteractionController::CategoryInteractionControllerSmartView(
                       CategoryInteractionController::kAllCards)
                       ->itemICInCategory();
        plain = search("example", all);
        kind = search("kind:pdf", all);
    }
    if (plain != static_cast<size_t>(kItems)) state.SkipWithError("the plain word did not find every item");
    state.counters["items"] = static_cast<double>(kItems);
    state.counters["plain_hits"] = static_cast<double>(plain);
    state.counters["kind_hits"] = static_cast<double>(kind);
    state.counters["peak_RSS_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
}
BENCHMARK(BM_OpenAndSearch)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SearchPlainWordOnly(benchmark::State& state) {
    BenchDevice device;
    if (device.createItems() != kItems) state.SkipWithError("not every item was committed");
    auto all = CategoryInteractionController::CategoryInteractionControllerSmartView(
                   CategoryInteractionController::kAllCards)
                   ->itemICInCategory();
    for (auto _ : state) benchmark::DoNotOptimize(search("example", all));
}
BENCHMARK(BM_SearchPlainWordOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
